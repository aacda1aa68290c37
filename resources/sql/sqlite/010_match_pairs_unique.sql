-- A house and a client are matched once: the saves never write a pair twice,
-- and from this step the database refuses it too, whatever writes. Pairs a
-- database holds twice already (from before) keep their first row.
DELETE FROM T_FYcltLink
 WHERE F_fyID IS NOT NULL AND F_cltID IS NOT NULL
   AND F_ID NOT IN (SELECT min(F_ID) FROM T_FYcltLink
                     WHERE F_fyID IS NOT NULL AND F_cltID IS NOT NULL
                     GROUP BY F_fyID, F_cltID);
CREATE UNIQUE INDEX IF NOT EXISTS ix_link_pair ON T_FYcltLink (F_fyID, F_cltID);
