-- Saving a house or client looks for another record of the same name (and,
-- for a house, address): without these each save read every row.
CREATE INDEX IF NOT EXISTS ix_house_name ON House (F_name);
CREATE INDEX IF NOT EXISTS ix_house_address ON House (F_FYaddress);
CREATE INDEX IF NOT EXISTS ix_client_name ON Client (F_cltName);
-- No fixed statistics here either (see step 004): the engine's analysis
-- finds names and addresses nearly unique by itself.
ANALYZE House;
ANALYZE Client;
