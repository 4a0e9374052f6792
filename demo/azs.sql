-- SPDX-License-Identifier: MIT
-- The demo station's contracts and contractors, for a station database of
-- either kind (the tables come from the station schema).
INSERT INTO OrgDog(Name, GSMName, Skidka, VidOplat) VALUES
  ('ООО Северный транзит', 'ДТ', 4, 8),
  ('АО Агрокомплекс «Заря»', 'ДТ', 3.5, 8),
  ('АО Агрокомплекс «Заря»', 'А-92', 2, 8),
  ('МУП Горэлектротранс', 'ВСЕ', 2, 8);

INSERT INTO vdContractor(Name, IsDelete, VidOplat) VALUES
  ('ООО Альфа-Логистик', FALSE, 4),
  ('ИП Карпов А.В.', FALSE, 4),
  ('ООО СтройМеханизация', FALSE, 4),
  ('ЗАО Старый клиент', TRUE, 4),
  ('ООО Вектор', FALSE, 104),
  ('ООО Альфа-Логистик', FALSE, 104);
