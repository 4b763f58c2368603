"""The dataframe pages' numbers against pandas: joins by pandas.merge, duplicates by
DataFrame.duplicated, category codes by pandas.Categorical."""
import pandas as pd
from helpnum import check, MISS


def rows(df):
    return [[MISS if pd.isna(v) else v for v in r] for r in df.itertuples(index=False)]


L = pd.DataFrame({'id': [1, 2, 3], 'x': [10, 20, 30]})
R = pd.DataFrame({'id': [1, 1, 4], 'y': [100, 101, 400]})


@check('outerjoin', 0, 'pandas.merge, how "left" and "outer"')
def _():
    return rows(L.merge(R, on='id', how='left')), rows(L.merge(R, on='id', how='outer'))


@check('isunique', 0, 'pandas Series.is_unique')
def _():
    return int(pd.Series([1, 2, 1]).is_unique), int(pd.Series([1, 2]).is_unique)


@check('isrowunique', 0, 'not DataFrame.duplicated(keep="first")')
def _():
    return (~pd.Series([1, 2, 1, 3, 1]).duplicated(keep='first')).astype(int).tolist()


@check('isrowduplicate', 0, 'DataFrame.duplicated(keep=False)')
def _():
    return (pd.Series([1, 2, 1, 3, 1]).duplicated(keep=False).astype(int).tolist(),
            pd.Series(['a', 'b', 'a']).duplicated(keep=False).astype(int).tolist())


@check('dfappend', 0, 'pandas.Categorical codes over the sorted categories')
def _():
    return pd.Categorical(['b', 'a', 'c', 'a']).codes.tolist()
