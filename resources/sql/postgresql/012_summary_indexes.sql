-- The summary statistics count live houses by one attribute. Without an
-- index each count reads the whole House table; from an index of the
-- attribute and the flag the server can count without it (once vacuum has
-- marked the pages visible). The attribute comes first so that the lists'
-- (flag, ...) indexes stay the planner's choice for the lists. The
-- salesperson has his index already (ix_house_flag_emp).
CREATE INDEX IF NOT EXISTS ix_house_fwtype_flag ON House (F_FWtype, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_fwhtype_flag ON House (F_FWhtype, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_qstype_flag ON House (F_qsType, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_tdtype_flag ON House (F_tdType, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_lh_flag ON House (F_LH, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_laiyuan_flag ON House (F_Laiyuan, F_flag);
CREATE INDEX IF NOT EXISTS ix_house_status_flag ON House (F_status, F_flag);
