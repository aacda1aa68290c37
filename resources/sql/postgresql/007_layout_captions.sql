-- Column titles of the detail, reminder and pick grids as the windows name
-- the same fields. A row changes only while it is still exactly as it was
-- shipped: a column an agent resized, moved or hid and then saved keeps the
-- row he saved.
-- The temporary table carries the layout's own types, since PostgreSQL
-- compares a BOOLEAN with a BOOLEAN only; IS NOT DISTINCT FROM is its
-- spelling of SQLite's IS.
CREATE TEMP TABLE layout_caption_fix (
  F_name TEXT, F_fieldname TEXT, F_Order INTEGER, F_caption TEXT, F_width INTEGER, F_readonly BOOLEAN,
  F_visible BOOLEAN, F_alignMent INTEGER, F_displayFormat TEXT, F_footerValue TEXT, F_footerType INTEGER,
  new_caption TEXT
);

INSERT INTO layout_caption_fix VALUES
  ('HouseCJdetail', 'F_GJcaption', 1, '跟进主题', 120, true, true, 0, '', '', 0, '主    题'),
  ('HouseCJdetail', 'F_empName', 3, '跟进人', 70, true, true, 0, '', '', 0, '跟 进 人'),
  ('clientGJdetail', 'F_GJcaption', 1, '跟进主题', 120, true, true, 0, '', '', 0, '主    题'),
  ('clientGJdetail', 'F_empName', 3, '跟进人', 70, true, true, 0, '', '', 0, '跟 进 人'),
  ('HouseGJdetail', 'F_empName', 6, '经办人', 70, true, true, 0, '', '', 0, '经 办 人'),
  ('HouseGJdetail', 'F_memo1', 7, '备注', 200, true, true, 0, '', '', 0, '备    注'),
  ('clientGJ', 'F_GJmode', 5, '跟进方式', 80, true, true, 0, '', '', 0, '跟进模式'),
  ('clientGJ', 'gj_EmpName', 7, '跟进人', 70, true, true, 0, '', '', 0, '业务员'),
  ('DLGclientXZ', 'F_code', 0, '客户编号', 80, true, true, 1, '', '', 0, '编号'),
  ('DLGclientXZ', 'F_cltName', 1, '客户姓名', 90, true, true, 0, '', '', 0, '客户名称');

UPDATE cfg_grid
   SET F_caption = (SELECT f.new_caption FROM layout_caption_fix f
                     WHERE cfg_grid.F_name = f.F_name AND cfg_grid.F_fieldname = f.F_fieldname)
 WHERE EXISTS (SELECT 1 FROM layout_caption_fix f
                WHERE cfg_grid.F_name = f.F_name AND cfg_grid.F_fieldname = f.F_fieldname
                  AND cfg_grid.F_Order IS NOT DISTINCT FROM f.F_Order
                  AND cfg_grid.F_caption IS NOT DISTINCT FROM f.F_caption
                  AND cfg_grid.F_width IS NOT DISTINCT FROM f.F_width
                  AND cfg_grid.F_readonly IS NOT DISTINCT FROM f.F_readonly
                  AND cfg_grid.F_visible IS NOT DISTINCT FROM f.F_visible
                  AND cfg_grid.F_alignMent IS NOT DISTINCT FROM f.F_alignMent
                  AND cfg_grid.F_displayFormat IS NOT DISTINCT FROM f.F_displayFormat
                  AND cfg_grid.F_footerValue IS NOT DISTINCT FROM f.F_footerValue
                  AND cfg_grid.F_footerType IS NOT DISTINCT FROM f.F_footerType);

DROP TABLE layout_caption_fix;

-- The client pick list had no row for the facilities a client asks for, so
-- the column could neither be shown nor kept. It comes hidden, after the
-- columns already there, and only where the layout has rows at all: a
-- layout of one column would hide every other.
INSERT INTO cfg_grid (F_name, F_fieldname, F_Order, F_caption, F_width, F_readonly, F_visible, F_alignMent, F_displayFormat, F_footerValue, F_footerType)
SELECT 'DLGclientXZ', 'F_ZSinfo', (SELECT max(F_Order) + 1 FROM cfg_grid WHERE F_name = 'DLGclientXZ'),
       '配套设施要求', 150, true, false, 0, '', '', 0
 WHERE EXISTS (SELECT 1 FROM cfg_grid WHERE F_name = 'DLGclientXZ')
   AND NOT EXISTS (SELECT 1 FROM cfg_grid WHERE F_name = 'DLGclientXZ' AND lower(F_fieldname) = 'f_zsinfo');
