# Writes quoting.csv: quoted fields in every form a reader meets, in a file whose lines end at line
# feeds: doubled quotes, line feeds inside quotes, empty quoted fields, quoted numbers, quotes in
# the middle of unquoted fields (text: no run opens there), text after a closing quote, a delimiter inside quotes, an empty
# line; and quoting_crlf.csv, the same rows with CR LF line ends (a CR LF inside quotes too).
rows = [
    'id,name,x,note',
    '1,"plain",1.5,"a"',
    '2,"with ""doubled"" quotes",2.5,""',
    '3,"comma, inside",3.5,"line one\nline two"',
    '4,"",4.5,',
    '5,"""",5.5,"""lead"',
    '6,mi"d"le,6.5,"tail"',
    '7,"after"x,7.5,z',
    '8,"2.25","8.5","q"',
    '',
    '9,a""b,9.5,"multi\n\nline ""x"", y"',
    '10,"""both""",10.5,"end"',
    '11,"x""",11.5,""""""',
]
for name, end in (("quoting.csv", "\n"), ("quoting_crlf.csv", "\r\n")):
    with open(name, "w", newline="") as out:
        out.write(end.join(r.replace("\n", end) for r in rows) + end)
