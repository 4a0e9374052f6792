-- SPDX-License-Identifier: MIT
-- The station database that several desks share (PostgreSQL): contracts,
-- contractors and the bonus table that the end of each desk's shift fills.
-- Names are unquoted (PostgreSQL keeps them in lower case), so the module's
-- statements find them as written. Money keeps four decimals exactly.
CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka DOUBLE PRECISION, VidOplat INTEGER);
CREATE TABLE vdContractor(Name TEXT, IsDelete BOOLEAN NOT NULL DEFAULT FALSE, VidOplat INTEGER);
CREATE TABLE BonusTable(
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,  -- the row identity a desk edits by
  SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT, GSM TEXT, Porog DOUBLE PRECISION,
  NameBonus TEXT, KA INTEGER, Price NUMERIC(19, 4), ProdanoL DOUBLE PRECISION,
  BonusL DOUBLE PRECISION, Summa NUMERIC(19, 4), TransferId TEXT);
-- Every transfer looks its rows up by shift, payment and fuel.
CREATE INDEX BonusTable_Key ON BonusTable(SmenaNum, VidOpl, GSM);
-- A final transfer's row carries the identity of its total: one row each.
CREATE UNIQUE INDEX BonusTable_TransferId ON BonusTable(TransferId) WHERE TransferId IS NOT NULL;
