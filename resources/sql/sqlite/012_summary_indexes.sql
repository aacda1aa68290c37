-- The summary statistics count live houses by one attribute. Without an
-- index each count reads the whole House table (0.25 s to 0.37 s on 200,000
-- houses); from an index of the attribute and the flag (about 3 MB each)
-- the engine counts in about 0.03 s. The attribute comes first: an index
-- that began with the flag would tempt the planner away from the list's own
-- (flag, code) index and into sorting the whole list. The salesperson has
-- his index already (ix_house_flag_emp).
CREATE INDEX IF NOT EXISTS ix_house_fwtype_flag ON House (F_FWtype, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_fwhtype_flag ON House (F_FWhtype, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_qstype_flag ON House (F_qsType, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_tdtype_flag ON House (F_tdType, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_lh_flag ON House (F_LH, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_laiyuan_flag ON House (F_Laiyuan, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_status_flag ON House (F_status, F_flag);
