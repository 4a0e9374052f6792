-- SPDX-License-Identifier: MIT
-- The office database of a chain of stations. Run once, as the database's
-- owner (velnor-host office init-db runs it in its own transaction):
--   psql "OFFICE_URI" -1 -f office.sql
-- Subscriptions need a superuser (PostgreSQL 15), and the server needs
-- wal_level=logical for the stations to subscribe to its configurations.

-- The stations the office subscribes to.
CREATE TABLE Station(
  Code TEXT NOT NULL PRIMARY KEY,
  Added TIMESTAMPTZ NOT NULL DEFAULT now());

-- Every station's bonus rows as its desks wrote them, by station and row
-- identity; the stations' subscriptions fill it.
CREATE TABLE BonusTable(
  id BIGINT NOT NULL,
  SmenaNum INTEGER, VidOpl INTEGER, SubVidOpl TEXT, GSM TEXT, Porog DOUBLE PRECISION,
  NameBonus TEXT, KA INTEGER, Price NUMERIC(19, 4), ProdanoL DOUBLE PRECISION,
  BonusL DOUBLE PRECISION, Summa NUMERIC(19, 4), TransferId TEXT,
  StationCode TEXT NOT NULL, Closed TIMESTAMPTZ NOT NULL,
  PRIMARY KEY (StationCode, id));
CREATE UNIQUE INDEX BonusTable_TransferId ON BonusTable(StationCode, TransferId)
  WHERE TransferId IS NOT NULL;
CREATE INDEX BonusTable_Closed ON BonusTable(Closed);

-- The rule configurations published, one row per station each is meant
-- for: a station's publication sends its own rows only.
CREATE TABLE StationConfig(
  StationCode TEXT NOT NULL,
  Version BIGINT NOT NULL,
  Rules BYTEA NOT NULL,
  Checksum TEXT NOT NULL,
  Published TIMESTAMPTZ NOT NULL,
  PRIMARY KEY (StationCode, Version));
CREATE SEQUENCE ConfigVersion;

-- What each desk did with a configuration, from the stations.
CREATE TABLE DeskConfig(
  StationCode TEXT NOT NULL,
  Desk TEXT NOT NULL,
  Version BIGINT NOT NULL,
  Staged TIMESTAMPTZ NOT NULL,
  Applied TIMESTAMPTZ,
  PRIMARY KEY (StationCode, Desk, Version));
