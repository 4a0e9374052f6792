-- The demo station's host database (azs.db): contracts, contractors and the
-- empty bonus table that the end of the shift fills.
CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka REAL, VidOplat INTEGER);
CREATE TABLE vdContractor(Name TEXT, IsDelete INTEGER, VidOplat INTEGER);
CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT, GSM TEXT, Porog REAL,
                        NameBonus TEXT, KA INTEGER, Price REAL, ProdanoL REAL, BonusL REAL,
                        Summa REAL);

INSERT INTO OrgDog(Name, GSMName, Skidka, VidOplat) VALUES
  ('ООО Северный транзит', 'ДТ', 4, 8),
  ('АО Агрокомплекс «Заря»', 'ДТ', 3.5, 8),
  ('АО Агрокомплекс «Заря»', 'А-92', 2, 8),
  ('МУП Горэлектротранс', 'ВСЕ', 2, 8);

INSERT INTO vdContractor(Name, IsDelete, VidOplat) VALUES
  ('ООО Альфа-Логистик', 0, 4),
  ('ИП Карпов А.В.', 0, 4),
  ('ООО СтройМеханизация', 0, 4),
  ('ЗАО Старый клиент', 1, 4),
  ('ООО Вектор', 0, 104),
  ('ООО Альфа-Логистик', 0, 104);
