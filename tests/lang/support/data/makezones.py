# Writes the fixtures of loadd_utc_offsets with pandas 1.5.3: zones.csv, 300 hourly times in
# Europe/Paris from 2024-03-29 12:00 (across the change to summer time) as to_csv writes a
# tz-aware column (2024-03-30 22:00:00+01:00), and utc.csv, the same instants in UTC as
# fwrite writes them (2024-03-30T21:00:00Z); both with the POSIX seconds of each instant as
# pandas.to_datetime(utc=True) gives them. Usage: /usr/bin/python3 makezones.py (in this folder)
import pandas as pd

t = pd.date_range("2024-03-29 12:00", periods=300, freq="H", tz="Europe/Paris")
epoch = (t.tz_convert("UTC") - pd.Timestamp("1970-01-01", tz="UTC")) // pd.Timedelta("1s")
pd.DataFrame({"t": t, "epoch": epoch}).to_csv("zones.csv", index=False)
z = t.tz_convert("UTC").strftime("%Y-%m-%dT%H:%M:%SZ")
pd.DataFrame({"t": z, "epoch": epoch}).to_csv("utc.csv", index=False)
back = pd.to_datetime(pd.read_csv("zones.csv").t, utc=True)
assert ((back - pd.Timestamp("1970-01-01", tz="UTC")) // pd.Timedelta("1s") == epoch).all()
