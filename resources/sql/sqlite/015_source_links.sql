-- Where an imported house or client came from: the listing's id or web
-- address in the program or site it was taken from, as the sheet gives it.
-- A sheet imported again is known by it even when it carries no codes. Only
-- the import fills it; the lists and edit windows leave it alone.
-- The step may meet a database set back to an earlier version by a tool:
-- the installer passes over a column the table has already.
ALTER TABLE House ADD COLUMN F_LYlink VARCHAR(500);
ALTER TABLE Client ADD COLUMN F_LYlink VARCHAR(500);
-- The import looks the sheet's links up in batches.
CREATE INDEX IF NOT EXISTS ix_house_lylink ON House (F_LYlink);
CREATE INDEX IF NOT EXISTS ix_client_lylink ON Client (F_LYlink);

-- Offered on the mapping page after the columns an office has already.
INSERT INTO cfg_import (F_tablename, F_iFlag, F_FieldName, F_field, S_Field)
SELECT 'House', 1, '来源链接', '来源链接', 'F_LYlink'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import c WHERE c.F_tablename = 'House' AND c.S_Field = 'F_LYlink');
INSERT INTO cfg_import (F_tablename, F_iFlag, F_FieldName, F_field, S_Field)
SELECT 'client', 1, '来源链接', '来源链接', 'F_LYlink'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import c WHERE c.F_tablename = 'client' AND c.S_Field = 'F_LYlink');
