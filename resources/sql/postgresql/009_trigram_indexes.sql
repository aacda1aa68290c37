-- The house list's contains-searches on the address and the name read the
-- whole House table on the server (about half a second on 200,000 houses).
-- Trigram indexes answer a fragment of three characters or more from the
-- index (中山路, 金色雅苑: 10-200 ms). Shorter fragments hold no trigram and
-- still read the table. pg_trgm is a trusted extension: the database's owner
-- may install it.
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX IF NOT EXISTS ix_house_address_trgm ON House USING gin (F_FYaddress gin_trgm_ops);
CREATE INDEX IF NOT EXISTS ix_house_name_trgm ON House USING gin (F_name gin_trgm_ops);
