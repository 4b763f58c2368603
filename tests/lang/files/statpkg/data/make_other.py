#!/usr/bin/python3
# Writes other.dta beside it with pandas (Debian's python3-pandas): a Stata file of four rows whose
# second column holds other texts than people.dta's, for the test that replaces that file between
# a read of its numbers and a read of its texts. Usage: make_other.py (writes into its own folder)
import os

import pandas as pd

HERE = os.path.dirname(os.path.abspath(__file__))
pd.DataFrame({"id": [1.0, 2.0, 3.0, 4.0], "name": ["wx", "yz", "", "new"]}).to_stata(
    os.path.join(HERE, "other.dta"), write_index=False)
