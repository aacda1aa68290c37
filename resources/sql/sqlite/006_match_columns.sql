-- A match copies the house's information source and the client's category
-- path, which their own tables keep in 255 characters: the copies take as
-- many, or a long category path would fail every batch of matches.
CREATE TABLE T_FYcltLink_wide (
  F_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  F_FYcode VARCHAR(50),
  F_fyID INTEGER,
  F_fyName VARCHAR(255),
  F_fyFWtype VARCHAR(50),
  F_fyFWHtype VARCHAR(50),
  F_fyArea VARCHAR(255),
  F_fyLouceng VARCHAR(50),
  F_fyJZmianji VARCHAR(50),
  F_fyJZmem TEXT,
  F_fyZuPrice DOUBLE PRECISION,
  F_fySalePrice DOUBLE PRECISION,
  F_fyStatus VARCHAR(50),
  F_fyLaiyuan VARCHAR(255),
  F_fyEmpName VARCHAR(50),
  F_cltCode VARCHAR(50),
  F_cltID INTEGER,
  F_cltName VARCHAR(50),
  F_cltSex VARCHAR(50),
  F_cltphone VARCHAR(50),
  F_cltType VARCHAR(255),
  F_cltJYtype VARCHAR(50),
  F_cltWork VARCHAR(255),
  F_cltInfo TEXT,
  F_cltStatus VARCHAR(50),
  F_cltLaiyuan VARCHAR(50),
  F_memo1 TEXT,
  F_editDate TIMESTAMP,
  F_operName VARCHAR(50),
  F_empName VARCHAR(50)
);

INSERT INTO T_FYcltLink_wide SELECT * FROM T_FYcltLink;
DROP TABLE T_FYcltLink;
ALTER TABLE T_FYcltLink_wide RENAME TO T_FYcltLink;
CREATE INDEX ix_link_fy ON T_FYcltLink (F_fyID);
CREATE INDEX ix_link_clt ON T_FYcltLink (F_cltID);
