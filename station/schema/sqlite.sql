-- SPDX-License-Identifier: MIT
-- The station database of a single desk (SQLite): contracts, contractors and
-- the bonus table that the end of each shift fills.
CREATE TABLE OrgDog(Name TEXT, GSMName TEXT, Skidka REAL, VidOplat INTEGER);
CREATE TABLE vdContractor(Name TEXT, IsDelete INTEGER NOT NULL DEFAULT 0, VidOplat INTEGER);
CREATE TABLE BonusTable(SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT, GSM TEXT, Porog REAL,
                        NameBonus TEXT, KA INTEGER, Price REAL, ProdanoL REAL, BonusL REAL,
                        Summa REAL, TransferId TEXT);
-- Every transfer looks its rows up by shift, payment and fuel.
CREATE INDEX BonusTable_Key ON BonusTable(SmenaNum, VidOpl, GSM);
-- A final transfer's row carries the identity of its total: one row each.
CREATE UNIQUE INDEX BonusTable_TransferId ON BonusTable(TransferId) WHERE TransferId IS NOT NULL;
