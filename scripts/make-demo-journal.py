#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes demo/sales_journal.csv: a week of the demo station's sales (Monday
2026-12-07 to Sunday 2026-12-13), as a station exports them from its
cash-desk database, for `velnor-host forecast`. The payment codes, fuel
grades, prices, contractors and contracts are those of demo/station.conf and
demo/azs.sql. The generator's seed is fixed, so the file is the same on every
run; it is kept in the repository, and this script only documents and remakes
it.

    scripts/make-demo-journal.py [OUTPUT]     (default: demo/sales_journal.csv)

Columns: moment, code, fuel, litres, quantity (the threshold quantity the desk
asked with: the litres), amount (paid at the payment type's till price),
subtype (contractor or contract, empty for none), ka (0 or 1).
"""

import csv
import datetime
import os
import random
import sys

SEED = 20261207
FIRST_DAY = datetime.date(2026, 12, 7)
DAYS = 7

# Base prices and the prices of the payment types of kind 1 (station.conf).
BASE = {"А-80": 44.90, "А-92": 52.40, "А-95": 57.80, "ДТ": 63.20}
TILL = {
    ("А-92", 6): 51.90, ("А-92", 10): 50.80, ("А-92", 12): 51.40,
    ("А-95", 6): 57.30, ("А-95", 10): 56.10, ("А-95", 12): 56.80,
    ("ДТ", 6): 62.60, ("ДТ", 10): 61.50, ("ДТ", 12): 62.30,
    ("А-80", 10): 43.90,
}

# Payment codes and their share of the sales.
PAYMENTS = [
    (0, 40), (1, 19), (2, 4), (3, 3), (4, 6), (104, 2), (8, 5), (10, 8),
    (6, 2), (12, 2), (9, 3), (5, 1), (7, 4), (11, 1),
]
CAR_FUELS = [("А-92", 47), ("А-95", 31), ("ДТ", 17), ("А-80", 5)]

# Contractors (statements) and contracts, with the fuels they buy.
SUBTYPES = {
    4: [("ООО Альфа-Логистик", ["ДТ", "А-92"]), ("ИП Карпов А.В.", ["ДТ"]),
        ("ООО СтройМеханизация", ["ДТ", "А-95"])],
    104: [("ООО Вектор", ["ДТ"]), ("ООО Альфа-Логистик", ["ДТ", "А-92"])],
    8: [("ООО Северный транзит", ["ДТ"]), ("АО Агрокомплекс «Заря»", ["ДТ", "А-92"]),
        ("МУП Горэлектротранс", ["А-92", "А-95", "ДТ"])],
}

# Sales per hour of the day on a weekday; weekends are busier by day.
HOURLY = [5, 4, 3, 3, 4, 7, 17, 29, 31, 24, 20, 20, 22, 20, 20, 23, 28, 32, 31, 24, 18, 13, 10, 7]


def pick(rng, weighted):
    return rng.choices([item for item, _ in weighted], [weight for _, weight in weighted])[0]


def car_sale(rng, price):
    """Litres and amount of a car: a round sum of money, round litres or a full tank."""
    how = rng.random()
    if how < 0.45:
        amount = rng.choice([300, 500, 500, 700, 1000, 1000, 1000, 1500, 2000, 2000, 2500, 3000])
        return round(amount / price, 2), float(amount)
    if how < 0.75:
        litres = float(rng.choice([10, 15, 20, 20, 25, 30, 30, 40, 40, 50]))
    else:
        litres = round(rng.uniform(18, 62), 2)
    return litres, round(litres * price, 2)


def fleet_litres(rng, code):
    if code == 104:
        return float(rng.choice([300, 500, 500, 800, 1000, 1200, 1500]))
    if code == 3:
        return float(rng.choice([60, 100, 150, 200, 300, 500, 600]))
    return float(rng.choice([40, 60, 80, 100, 120, 150, 200, 300]))


def sale(rng, moment):
    code = pick(rng, PAYMENTS)
    subtype, ka = "", 0
    if code in SUBTYPES:
        subtype, fuels = rng.choice(SUBTYPES[code])
        fuel = rng.choice(fuels)
        ka = 1 if rng.random() < 0.3 else 0
    elif code == 3:
        fuel = rng.choice(["ДТ", "ДТ", "ДТ", "А-92"])
    else:
        fuel = pick(rng, CAR_FUELS)
    price = TILL.get((fuel, code), BASE[fuel])
    if code in SUBTYPES or code == 3:
        litres = fleet_litres(rng, code) if fuel == "ДТ" else float(rng.choice([30, 40, 50, 60]))
        amount = round(litres * price, 2)
    else:
        litres, amount = car_sale(rng, price)
    return [moment.strftime("%Y-%m-%d %H:%M:%S"), code, fuel, f"{litres:g}", f"{litres:g}",
            f"{amount:.2f}", subtype, ka]


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "demo", "sales_journal.csv"))
    rng = random.Random(SEED)
    rows = []
    for day in range(DAYS):
        date = FIRST_DAY + datetime.timedelta(days=day)
        weekend = date.weekday() >= 5
        for hour, count in enumerate(HOURLY):
            if weekend and 9 <= hour <= 19:
                count = round(count * 1.2)
            for _ in range(rng.randint(count - count // 4, count + count // 4)):
                moment = datetime.datetime.combine(date, datetime.time(hour)) + datetime.timedelta(
                    seconds=rng.randrange(3600))
                rows.append(sale(rng, moment))
    rows.sort(key=lambda row: row[0])
    with open(output, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        writer.writerow(["moment", "code", "fuel", "litres", "quantity", "amount", "subtype", "ka"])
        writer.writerows(rows)
    print(f"{output}: {len(rows)} sales")


if __name__ == "__main__":
    main()
