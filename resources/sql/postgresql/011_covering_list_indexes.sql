-- The house list reads its keys in code order (then by key, so that equal
-- codes keep one order). With the key in the flag/code index the server
-- answers from the index alone: 196,000 keys in about 0.1 s instead of 0.6 s
-- spent visiting every row for its key. The address and the name ride along
-- for the list's own searches: a fragment too short for the trigram indexes
-- is then looked for in this index (about 25 MB) instead of in the whole
-- table (about 190 MB), and the keys still come in list order. The two
-- prices ride along for the list's footer sums, read from the index too.
CREATE INDEX IF NOT EXISTS ix_house_flag_code_id ON House (F_flag, F_code, F_ID)
    INCLUDE (F_FYaddress, F_name, F_zuPrice, F_salePrice);
DROP INDEX IF EXISTS ix_house_flag_code;
ALTER INDEX ix_house_flag_code_id RENAME TO ix_house_flag_code;
-- The same for a region's list.
CREATE INDEX IF NOT EXISTS ix_house_flag_area_id ON House (F_flag, F_area, F_code, F_ID);
DROP INDEX IF EXISTS ix_house_flag_area;
ALTER INDEX ix_house_flag_area_id RENAME TO ix_house_flag_area;
