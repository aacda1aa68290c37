-- The report templates an office designs, kept in the database when it is
-- a server, so that every workstation prints with the layout saved last:
-- one row a template name, with its design, how often it was saved, who
-- saved it last and when.

CREATE TABLE IF NOT EXISTS ReportTemplate (
  F_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  F_name VARCHAR(100) NOT NULL COLLATE NOCASE,
  F_json TEXT NOT NULL,
  F_version INTEGER NOT NULL DEFAULT 1,
  F_empName VARCHAR(50),
  F_savedAt VARCHAR(19)
);
-- Names match without regard to letter case (the column's collation).
CREATE UNIQUE INDEX IF NOT EXISTS ux_reporttemplate_name ON ReportTemplate (F_name);
