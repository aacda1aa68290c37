-- Saving a house or client looks for another record of the same name (and,
-- for a house, address): without these each save read every row.
CREATE INDEX IF NOT EXISTS ix_house_name ON House (F_name);
CREATE INDEX IF NOT EXISTS ix_house_address ON House (F_FYaddress);
CREATE INDEX IF NOT EXISTS ix_client_name ON Client (F_cltName);
-- Figures as for the list indexes: names and addresses are nearly unique.
DELETE FROM sqlite_stat1 WHERE idx IN ('ix_house_name', 'ix_house_address', 'ix_client_name');
INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES
    ('House', 'ix_house_name', '200000 2'),
    ('House', 'ix_house_address', '200000 1'),
    ('Client', 'ix_client_name', '100000 2');
