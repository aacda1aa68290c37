-- The columns the spreadsheet import offers, in the order its mapping page
-- lists them: the caption the program shows, the target column and the
-- header a sheet made from the program's own template carries (the
-- caption). A database already holding mappings keeps them; these only fill
-- a table nobody has filled.

WITH v(t, f, n, h, s) AS (VALUES
  ('House', 1, '编号', '编号', 'F_code'),
  ('House', 1, '居住圈', '居住圈', 'F_name'),
  ('House', 1, '所在地区', '所在地区', 'F_area'),
  ('House', 1, '小区名称', '小区名称', 'F_xqName'),
  ('House', 1, '房源地址', '房源地址', 'F_FYaddress'),
  ('House', 1, '房屋类型', '房屋类型', 'F_FWtype'),
  ('House', 1, '房屋户型', '房屋户型', 'F_FWhtype'),
  ('House', 1, '所在楼层', '所在楼层', 'F_louceng'),
  ('House', 1, '建筑面积', '建筑面积', 'F_jzMianji'),
  ('House', 1, '实用面积', '实用面积', 'F_sjMianji'),
  ('House', 1, '装修状况', '装修状况', 'F_jzMem'),
  ('House', 1, '建筑年月', '建筑年月', 'F_jzYear'),
  ('House', 1, '交易类型', '交易类型', 'F_JYtype'),
  ('House', 1, '租价', '租价', 'F_zuPrice'),
  ('House', 1, '租价单位', '租价单位', 'F_dprice1'),
  ('House', 1, '出租底价', '出租底价', 'F_SJprice1'),
  ('House', 1, '售价', '售价', 'F_salePrice'),
  ('House', 1, '单价', '单价', 'F_dprice2'),
  ('House', 1, '出售底价', '出售底价', 'F_SJprice2'),
  ('House', 1, '交易说明', '交易说明', 'F_FKmem'),
  ('House', 1, '权属性质', '权属性质', 'F_qsType'),
  ('House', 1, '土地性质', '土地性质', 'F_tdType'),
  ('House', 1, '产权证号', '产权证号', 'F_cqCode'),
  ('House', 1, '能否落户', '能否落户', 'F_LH'),
  ('House', 1, '用途', '用途', 'F_YT'),
  ('House', 1, '产权描述', '产权描述', 'F_memo4'),
  ('House', 1, '附近超市', '附近超市', 'F_chaoshi'),
  ('House', 1, '附近医院', '附近医院', 'F_yiyuan'),
  ('House', 1, '附近学校', '附近学校', 'F_xuexiao'),
  ('House', 1, '公交线路', '公交线路', 'F_gongjiao'),
  ('House', 1, '家用电器', '家用电器', 'F_dianqi'),
  ('House', 1, '家俱', '家俱', 'F_jiaju'),
  ('House', 1, '配套设施', '配套设施', 'F_sheshi'),
  ('House', 1, '联系人', '联系人', 'F_LXempName'),
  ('House', 1, '联系电话', '联系电话', 'F_LXphone'),
  ('House', 1, '手机', '手机', 'F_LXhandPhone'),
  ('House', 1, '电子信箱', '电子信箱', 'F_LXemail'),
  ('House', 1, '信息来源', '信息来源', 'F_Laiyuan'),
  ('House', 1, '状态', '状态', 'F_status'),
  ('House', 1, '业务员', '业务员', 'F_EmpName'),
  ('House', 1, '录入日期', '录入日期', 'F_editDate'),
  ('House', 1, '备注', '备注', 'F_memo3')
)
INSERT INTO cfg_import (F_tablename, F_iFlag, F_FieldName, F_field, S_Field)
SELECT t, f, n, h, s FROM v
WHERE NOT EXISTS (SELECT 1 FROM cfg_import c WHERE c.F_tablename = 'House');

WITH v(t, f, n, h, s) AS (VALUES
  ('client', 1, '编号', '编号', 'F_code'),
  ('client', 1, '客户姓名', '客户姓名', 'F_cltName'),
  ('client', 1, '性别', '性别', 'F_sex'),
  ('client', 1, '联系电话', '联系电话', 'F_cltPhone'),
  ('client', 1, '客户分类', '客户分类', 'F_cltType'),
  ('client', 1, '证件名称', '证件名称', 'F_ZJname'),
  ('client', 1, '证件号码', '证件号码', 'F_ZJcode'),
  ('client', 1, '联系地址', '联系地址', 'F_cltAddress'),
  ('client', 1, '工作状况', '工作状况', 'F_cltWork'),
  ('client', 1, '交易类型', '交易类型', 'F_JYtype'),
  ('client', 1, '要求户型', '要求户型', 'F_HXtype'),
  ('client', 1, '楼盘名称', '楼盘名称', 'F_WYname'),
  ('client', 1, '要求地段', '要求地段', 'F_DDname'),
  ('client', 1, '要求区域', '要求区域', 'F_area'),
  ('client', 1, '房价要求', '房价要求', 'F_JGname'),
  ('client', 1, '房屋用途', '房屋用途', 'F_YT'),
  ('client', 1, '配套设施', '配套设施', 'F_sheShi'),
  ('client', 1, '其他交易要求', '其他交易要求', 'F_memo1'),
  ('client', 1, '客户其他信息', '客户其他信息', 'F_cltInfo'),
  ('client', 1, '信息来源', '信息来源', 'F_laiyuan'),
  ('client', 1, '状态', '状态', 'F_status'),
  ('client', 1, '业务员', '业务员', 'F_empName'),
  ('client', 1, '录入日期', '录入日期', 'F_editDate')
)
INSERT INTO cfg_import (F_tablename, F_iFlag, F_FieldName, F_field, S_Field)
SELECT t, f, n, h, s FROM v
WHERE NOT EXISTS (SELECT 1 FROM cfg_import c WHERE c.F_tablename = 'client');
