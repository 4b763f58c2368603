import pandas as pd
x = pd.read_csv("csv_1e6.csv")
print("checksum", repr(float(x.to_numpy().sum())))
