-- A double-click on a region filters by a range of area paths: with the code
-- in the index too, the keys come in list order without reading the rows.
DROP INDEX IF EXISTS ix_house_flag_area;
CREATE INDEX ix_house_flag_area ON House (F_flag, F_area, F_code);
-- The client list is ordered by F_ID: an index on the flag alone holds each
-- flag's rows in rowid order, so the keys come without a sort.
CREATE INDEX IF NOT EXISTS ix_client_flag ON Client (F_flag);
-- Without statistics the engine takes every equality on an index column for a
-- narrow one, and may then walk the area index and sort 200,000 keys for the
-- plain house list. The flag splits the tables into two or three large parts
-- whatever an office holds, so the figures below are written once, as the
-- engine's own analysis would find them on a full office database.
ANALYZE sqlite_schema;
DELETE FROM sqlite_stat1 WHERE tbl IN ('House', 'Client');
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES
    ('House', 'ix_house_flag_code', '200000 100000 1'),
    ('House', 'ix_house_code', '200000 1'),
    ('House', 'ix_house_mainid', '200000 1'),
    ('House', 'ix_house_flag_area', '200000 100000 2000 1'),
    ('House', 'ix_house_flag_emp', '200000 100000 8000'),
    ('Client', 'ix_client_flag', '100000 50000'),
    ('Client', 'ix_client_flag_code', '100000 50000 1'),
    ('Client', 'ix_client_code', '100000 1'),
    ('Client', 'ix_client_mainid', '100000 1'),
    ('Client', 'ix_client_flag_type', '100000 50000 6000'),
    ('Client', 'ix_client_flag_emp', '100000 50000 4000');
