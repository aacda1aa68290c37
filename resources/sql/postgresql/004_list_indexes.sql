-- A double-click on a region filters by a range of area paths: with the code
-- in the index too, the keys come in list order without reading the rows.
DROP INDEX IF EXISTS ix_house_flag_area;
CREATE INDEX ix_house_flag_area ON House (F_flag, F_area, F_code);
-- The client list is ordered by F_ID: with the key in the index the rows of
-- one flag come in list order without a sort.
CREATE INDEX IF NOT EXISTS ix_client_flag ON Client (F_flag, F_ID);
-- SQLite is handed fixed statistics at this step; PostgreSQL keeps no
-- writable table of them, and its own analysis (autovacuum) gathers them as
-- an office fills. An older database that already holds rows gets them now.
ANALYZE House;
ANALYZE Client;
