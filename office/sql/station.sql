-- SPDX-License-Identifier: MIT
-- Makes a station database a member of a chain of stations. Run once, as the
-- owner of the station tables, after they exist (velnor-host init-db or
-- upgrade-db with --station-code runs it in its own transaction):
--   psql "STATION_URI" -v station_code=CODE -1 -f station.sql
-- The server needs wal_level=logical before the office can subscribe.

-- The station's code, set once.
CREATE TABLE StationIdentity(
  Code TEXT NOT NULL PRIMARY KEY,
  Single BOOLEAN NOT NULL DEFAULT TRUE UNIQUE CHECK (Single));
INSERT INTO StationIdentity(Code) VALUES (:'station_code');

-- The rows already there and every row a desk adds carry the code; a row
-- that names another station is refused.
ALTER TABLE BonusTable ADD COLUMN StationCode TEXT NOT NULL DEFAULT :'station_code'
  CONSTRAINT BonusTable_StationCode CHECK (StationCode = :'station_code');

-- When the row was written: the close of its shift at this station.
ALTER TABLE BonusTable ADD COLUMN Closed TIMESTAMPTZ NOT NULL DEFAULT now();

-- Across the chain a row is known by its station and its row identity: the
-- office finds a changed row by both.
CREATE UNIQUE INDEX BonusTable_ChainKey ON BonusTable(StationCode, id);
ALTER TABLE BonusTable REPLICA IDENTITY USING INDEX BonusTable_ChainKey;

-- The rule configurations the office meant for this station; the
-- station's subscription to the office fills it.
CREATE TABLE StationConfig(
  StationCode TEXT NOT NULL,
  Version BIGINT NOT NULL,
  Rules BYTEA NOT NULL,
  Checksum TEXT NOT NULL,
  Published TIMESTAMPTZ NOT NULL,
  PRIMARY KEY (StationCode, Version));

-- What each desk did with a configuration: staged it (velnor-host
-- fetch-config), then had it put in force by a final close.
CREATE TABLE DeskConfig(
  StationCode TEXT NOT NULL DEFAULT :'station_code'
    CONSTRAINT DeskConfig_StationCode CHECK (StationCode = :'station_code'),
  Desk TEXT NOT NULL,
  Version BIGINT NOT NULL,
  Staged TIMESTAMPTZ NOT NULL DEFAULT now(),
  Applied TIMESTAMPTZ,
  PRIMARY KEY (StationCode, Desk, Version));

-- What the office subscribes to: each row added, and each change (a merging
-- close adds to its row, a final close marks a configuration applied). A
-- station deletes no bonus row.
CREATE PUBLICATION velnor_station_totals FOR TABLE BonusTable, DeskConfig
  WITH (publish = 'insert, update');
