-- Operator names, code kinds, tree kinds, layout names and import tables
-- are looked up without regard to letter case, as the database file's NOCASE
-- columns are: "Admin" signs in as admin on either engine. citext compares
-- that way everywhere (=, unique keys, indexes, ORDER BY); the checks keep
-- the columns' widths. citext is a trusted extension: the database's owner
-- may install it.
CREATE EXTENSION IF NOT EXISTS citext;
ALTER TABLE t_code ALTER COLUMN F_type TYPE citext;
ALTER TABLE t_code ADD CONSTRAINT t_code_f_type_width CHECK (length(F_type) <= 50);
ALTER TABLE t_treecode ALTER COLUMN F_flag TYPE citext;
ALTER TABLE t_treecode ADD CONSTRAINT t_treecode_f_flag_width CHECK (length(F_flag) <= 20);
ALTER TABLE OperList ALTER COLUMN F_Name TYPE citext;
ALTER TABLE OperList ADD CONSTRAINT operlist_f_name_width CHECK (length(F_Name) <= 50);
ALTER TABLE OperLimit ALTER COLUMN F_OperName TYPE citext;
ALTER TABLE OperLimit ADD CONSTRAINT operlimit_f_opername_width CHECK (length(F_OperName) <= 50);
ALTER TABLE cfg_grid ALTER COLUMN F_name TYPE citext;
ALTER TABLE cfg_grid ADD CONSTRAINT cfg_grid_f_name_width CHECK (length(F_name) <= 50);
ALTER TABLE cfg_import ALTER COLUMN F_tablename TYPE citext;
ALTER TABLE cfg_import ADD CONSTRAINT cfg_import_f_tablename_width CHECK (length(F_tablename) <= 50);
