-- A match copies the house's information source and the client's category
-- path, which their own tables keep in 255 characters: the copies take as
-- many, or a long category path would fail every batch of matches.
-- PostgreSQL widens the columns in place, keeping the rows, the key
-- sequence and the indexes; SQLite has to copy the table.
ALTER TABLE T_FYcltLink
  ALTER COLUMN F_fyLaiyuan TYPE VARCHAR(255),
  ALTER COLUMN F_cltType TYPE VARCHAR(255);
