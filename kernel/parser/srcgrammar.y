/* The second parser's grammar: checks the statements of a scan result and marks errors in its
   token records. It builds no tree; a symbol's value is the index of its first token. */
%define api.pure full
%define api.prefix {srcp}
%define api.token.prefix {SRCP_}
%define api.value.type {int32_t}
%parse-param {ScanResult* result} {size_t* pos}
%lex-param {ScanResult* result} {size_t* pos}

%code requires {
#include <cstddef>
#include <cstdint>
struct ScanResult;
}

%code {
#include "parser/srcanalysis.h"
#include "parser/srcparse.h"

#define YYINITDEPTH SRC_PARSE_INITIAL_STACK
#define YYMAXDEPTH SRC_PARSE_MAX_STACK

static int srcplex(int32_t* value, ScanResult* result, size_t* pos) { return srcNextToken(value, result, pos); }
static void srcperror(ScanResult* result, size_t*, const char*) { srcParseMarkSyntaxError(result); }
}

%token fakeppDEFINECS 258 fakeppDEFINECI 259 fakeppDEFCSDEF 260 fakeppDEFCIDEF 261 fakeppUNDEF 262
%token fakeppDEFTXT 263 fakeppEOPP 264 fakeppIFDLLCALL 265 fakeppIF 266 fakeppELSE 267
%token fakeppENDIF 268 fakeppINCLUDE 269 fakeppINCFILE 270 fakeppIFDEF 271 fakeppIFNDEF 272
%token fakeppIFCPLX 273 fakeppIFREAL 274 fakeppIFOS2WIN 275 fakeppIFUNIX 276 fakeppIFMAC 277
%token fakeppIFLIGHT 278 fakeppIFDOS 279 fakeppIFMINKERNELVERSION 280 fakeppKRNLVER 281 NUMBER 282
%token INTEGER 283 QSTRING 284 QSTRINGLDR 285 STRINGLIT 286 LABEL 287 DBLSEMI 288 POINTY 289
%token SYM_REGEX 290 MATRIXVAR 291 STRUCTVAR 292 STRUCTPTR 293 ARRAYVAR 294 SPARSEVAR 295
%token STRINGVAR 296 SYM_KEYWORD 297 SYM_PROC 298 SYM_FN 299 KRNLFUNC 300 T4_LOOPVAR 301
%token STRUCT_TYPE 302 STRUCT_MEMBER 303 UNKNOWN 304 BREAK 305 CALL 306 CALLEXE 307 CALLKEY 308
%token CALLPROC 309 CALLUDF 310 CHKINTR 311 CLEAR 312 CLEARG 313 CLOSEA 314 CLS 315 COMLOG 316
%token COMPILE 317 CONTINUE 318 CREATF 319 DEBUGKW 320 DECLARE 321 DLIBRARY 322 DLLCALL 323 DO 324
%token DOS 325 EDEX 326 EDIT 327 ELSE 328 ELSEIF 329 ENDIF 330 ENDIT 331 ENDO 332 ENDPROC 333
%token EXPR 334 EXTERNAL 335 FORMAT 336 VDELETE 337 GOSUB 338 GOTO 339 GRAPH 340 VSCROLL 341
%token VTRACE 342 IF 343 ITER 344 ITEREND 345 LET 346 LIB 347 LIBRARY 348 LINEQQ 349 LOAD 350
%token LOADARRAY 351 LOADEXE 352 LOADF 353 LOADK 354 LOADM 355 LOADP 356 LOADS 357 LOCAL 358
%token LOCATE 359 LOOPNEXTINDEX 360 LPRINT 361 LPWIDTH 362 LSHOW 363 MASKOFF 364 MASKON 365
%token MATRIXLET 366 MISSTRNG 367 NDPCLEX 368 NEW 369 OPENF 370 OTWIDTH 371 OUTPUT 372 POP 373
%token PRECSET 374 PRINT 375 PRINTDOS 376 PROCRET 377 PUSH 378 RECON 379 REMOD 380 REMULT 381
%token RESEED 382 RET 383 RUN 384 SAVE 385 SAVEALL 386 SCREEN 387 SETARRAY 388 SHOW 389
%token SPARSEMATLET 390 STOP 391 STRINGLET 392 STRUCT 393 SYSTEM 394 THREADBEGIN 395 THREADEND 396
%token THREADENDFOR 397 THREADFOR 398 THREADJOIN 399 THREADSTAT 400 TRAP 401 UNTIL 402 USE 403
%token USERERR 404 USERERRAT 405 VPLOT 406 VPSYM 407 WHILE 408 WINPRINT 409 SCALARMBR 410
%token ARRAYMBR 411 FILELIT 412 ISEP 413 DECQASSIGN 414 DECCASSIGN 415 EQV 416 XOR 417 OR 418
%token AND 419 NOT 420 EQ 421 EQF 422 GTE 423 GTEF 424 GTF 425 LTE 426 LTEF 427 LTF 428 NE 429
%token NEC 430 NEF 431 STREQ 432 STRGT 433 STRGTE 434 STRLT 435 STRLTE 436 STRNE 437 STRNEC 438
%token DOTEQV 439 DOTXOR 440 DOTOR 441 DOTAND 442 DOTNOT 443 DOTEQ 444 DOTEQF 445 DOTGT 446
%token DOTGTE 447 DOTGTEF 448 DOTGTF 449 DOTLT 450 DOTLTE 451 DOTLTEF 452 DOTLTF 453 DOTNE 454
%token DOTNEC 455 DOTNEF 456 DSTEQ 457 DSTGT 458 DSTGTE 459 DSTLT 460 DSTLTE 461 DSTNE 462
%token DSTNEC 463 SPDOTEQF 464 SPDOTGTEF 465 SPDOTGTF 466 SPDOTLTEF 467 SPDOTLTF 468 SPDOTNEF 469
%token SCALVCAT 470 VCATSTRARRAY 471 HCATSTRARRAY 472 STRADD 473 DOTDIV 474 DOTMULT 475 HDP 476
%token KP 477 XPRIMEY 478 UMINUS 479 DOTPOWER 480 DTRANSPOSE 481

%left EQV
%left XOR
%left OR
%left AND NOT
%left EQ EQF '>' GTE GTEF GTF '<' LTE LTEF LTF NE NEC NEF STREQ STRGT STRGTE STRLT STRLTE STRNE STRNEC
%left DOTEQV
%left DOTXOR
%left DOTOR
%left DOTAND DOTNOT
%left DOTEQ DOTEQF DOTGT DOTGTE DOTGTEF DOTGTF DOTLT DOTLTE DOTLTEF DOTLTF DOTNE DOTNEC DOTNEF DSTEQ DSTGT DSTGTE DSTLT DSTLTE DSTNE DSTNEC SPDOTEQF SPDOTGTEF SPDOTGTF SPDOTLTEF SPDOTLTF SPDOTNEF
%left SCALVCAT '|' VCATSTRARRAY
%left '~' HCATSTRARRAY
%left '-' '+' STRADD
%left '%'
%left '/' DOTDIV DOTMULT HDP KP '*'
%left XPRIMEY UMINUS
%right DOTPOWER '^'
%left '!' '\'' DTRANSPOSE

%start program

%%

program: %empty | NEW ';' | program mainokaystmt ;
structdecstmt: STRUCT STRUCT_TYPE SYM_REGEX | STRUCT STRUCT_TYPE '*' SYM_REGEX | structdecstmt ',' SYM_REGEX | structdecstmt ',' '*' SYM_REGEX ;
structmembertype: MATRIXLET | SPARSEMATLET MATRIXLET | STRINGLET | STRUCT STRUCT_TYPE | SCALARMBR | ARRAYMBR | STRINGLET ARRAYMBR ;
structmembername: SYM_REGEX | KRNLFUNC | OUTPUT ;
structmemberdec: structmembertype structmembername ';' ;
structdefchunk: STRUCT STRUCT_TYPE '{' structmemberdec | structdefchunk structmemberdec ;
structdefblock: structdefchunk '}' ';' ;
mainonlystmt: structdefblock | procblock | keywordblock ;
mainokaystmt: mainonlystmt | anywhereanything ;
lrhs_varlist: var { srcpTarget($1); } | lrhs_varlist ',' var { srcpTarget($3); } ;
poplist: var { srcpTarget($1); } | poplist ',' var { srcpTarget($3); } ;
proclocalstmt: LOCAL var | LOCAL SYM_REGEX ':' CALLPROC | proclocalstmt ',' var | proclocalstmt ',' SYM_REGEX ':' CALLPROC ;
procifstmt: ifstmt proconlystmt | procifstmt ELSEIF expression ';' | procifstmt procokaystmt ;
procelsestmt: elsestmt proconlystmt | procelsestmt procokaystmt ;
procifblock: ifstmt procelsestmt endifstmt | procifstmt elsestmt endifstmt | procifstmt procelsestmt endifstmt | procifstmt endifstmt ;
pexprlist: '(' exprlist ')' | '(' pexprlist ')' ;
procloopifstmt: ifstmt procloopifblock | procifstmt looponlystmt | loopifstmt proconlystmt | procloopifstmt procloopokaystmt ;
procloopelsestmt: elsestmt procloopifblock | procelsestmt looponlystmt | loopelsestmt proconlystmt | procloopelsestmt procloopokaystmt ;
procloopifblock: ifstmt procloopelsestmt endifstmt | loopifstmt procelsestmt endifstmt | loopifstmt procloopelsestmt endifstmt
  | procifstmt loopelsestmt endifstmt | procifstmt procloopelsestmt endifstmt | procloopifstmt elsestmt endifstmt
  | procloopifstmt loopelsestmt endifstmt | procloopifstmt procelsestmt endifstmt | procloopifstmt procloopelsestmt endifstmt
  | procloopifstmt endifstmt ;
procloopokaystmt: procloopifblock | proconlystmt | looponlystmt | anywhereanything ;
procdostmt: dostmt proconlystmt | dostmt procloopifblock | procdostmt procloopokaystmt ;
procdoblock: procdostmt ENDO ';' ;
procforstmt: forstmt proconlystmt | forstmt procloopifblock | procforstmt procloopokaystmt ;
procforblock: procforstmt ITEREND ';' { srcpLoopClose(); } ;
proconlystmt: PROCRET '(' expression ')' ';' | PROCRET pexprlist ';' | PROCRET '(' ')' ';' | PROCRET ';' | proclocalstmt ';'
  | procifblock | procforblock | procdoblock ;
procokaystmt: proconlystmt | anywhereanything ;
fakeinteger: NUMBER ;
procnrets: %empty | INTEGER '=' | '(' INTEGER ')' '=' ;
procprm: SYM_REGEX | addressof | STRUCT STRUCT_TYPE SYM_REGEX | STRUCT STRUCT_TYPE '*' SYM_REGEX ;
procprmlist: %empty | procprm | procprmlist ',' procprm ;
fnargdefs: %empty | '(' procprmlist ')' ;
fnstmt: CALLUDF SYM_FN fnargdefs '=' expression ';' ;
procstmt: CALLPROC procnrets SYM_PROC ';' | CALLPROC procnrets SYM_PROC '(' procprmlist ')' ';' | procstmt procokaystmt ;
procblock: procstmt ENDPROC ';' ;
keywordstmt: CALLKEY SYM_KEYWORD '(' SYM_REGEX ')' ';' | keywordstmt procokaystmt ;
keywordblock: keywordstmt ENDPROC ';' ;
ifstmt: IF expression ';' | ifstmt ELSEIF expression ';' | ifstmt anywhereanything ;
loopifstmt: ifstmt looponlystmt | loopifstmt ELSEIF expression ';' | loopifstmt loopokaystmt ;
loopifblock: ifstmt loopelsestmt endifstmt | loopifstmt elsestmt endifstmt | loopifstmt loopelsestmt endifstmt | loopifstmt endifstmt ;
elsestmt: ELSE ';' | elsestmt anywhereanything ;
loopelsestmt: elsestmt looponlystmt | loopelsestmt loopokaystmt ;
endifstmt: ENDIF ';' ;
ifblock: ifstmt endifstmt | ifstmt elsestmt endifstmt ;
formatflags: %empty | formatflags STRINGLIT ;
formatstmt: FORMAT formatflags STRINGLIT | FORMAT formatflags expression ',' expression ;
fakedefineci: fakeppDEFINECI fakeppDEFCIDEF fakeppEOPP | fakeppDEFINECI fakeppDEFCIDEF fakeppDEFTXT fakeppEOPP ;
fakedefinecs: fakeppDEFINECS fakeppDEFCSDEF fakeppEOPP | fakeppDEFINECS fakeppDEFCSDEF fakeppDEFTXT fakeppEOPP ;
fakeundef: fakeppUNDEF SYM_REGEX fakeppEOPP ;
fakeinclude: fakeppINCLUDE fakeppINCFILE fakeppEOPP ;
fakeifminkrnlver: fakeppIFMINKERNELVERSION '(' fakeppKRNLVER ')' fakeppEOPP ;
loadvarcmd: LOAD | LOADM | LOADS | LOADARRAY ;
loadpfkcmd: LOADP | LOADF | LOADK ;
loadpath: %empty | STRINGLIT '=' filename ;
loadindexlist: expression | loadindexlist ',' expression ;
varloadbracks: var | var '[' ']' | var '[' loadindexlist ']' ;
loadvar: var { srcpTarget($1); } | varloadbracks '=' filename { srcpTarget($1); } ;
loadpfk: SYM_REGEX { srcpTarget($1); } | SYM_REGEX '=' filename { srcpTarget($1); } ;
loadstmt: loadvarcmd STRINGLIT '=' filename | loadvarstmt | loadpfkcmd STRINGLIT '=' filename | loadpfkstmt ;
loadvarstmt: loadvarcmd loadpath loadvar | loadvarstmt ',' loadvar ;
loadpfkstmt: loadpfkcmd loadpath loadpfk | loadpfkstmt ',' loadpfk ;
savepath: STRINGLIT '=' FILELIT | STRINGLIT '=' '^' weakvar | STRINGLIT '=' qstring ;
saveflags: %empty | STRINGLIT | savepath | STRINGLIT savepath ;
savevar: var | FILELIT '=' var | qstring '=' var | '^' weakvar '=' var ;
savestmt: SAVE saveflags savevar | savestmt ',' savevar ;
returnstmt: RET pargs ;
fakeifdef: fakeppIFDEF SYM_REGEX fakeppEOPP ;
fakeifndef: fakeppIFNDEF SYM_REGEX fakeppEOPP ;
fakelibrarylist: fakefilename | fakelibrarylist ',' fakefilename ;
librarylist: FILELIT | qstring | librarylist ',' FILELIT | librarylist ',' qstring ;
librarystmt: LIBRARY | LIBRARY librarylist ;
dlibrarystmt: DLIBRARY | DLIBRARY STRINGLIT | DLIBRARY fakelibrarylist | DLIBRARY STRINGLIT fakelibrarylist ;
loopnextindexstmt: LOOPNEXTINDEX gotolabel ',' expression ',' expression | LOOPNEXTINDEX gotolabel ',' expression ',' expression ',' expression ;
threadsetstmt: THREADSTAT anywherestmt ;
threadbegendchunk: THREADBEGIN ';' | threadbegendchunk anywhereanything ;
threadbegendblock: threadbegendchunk THREADEND ';' ;
threadsetchip: threadsetstmt | threadbegendblock ;
threadsetchunk: threadsetchip | threadsetchunk threadsetchip ;
threadsetblock: threadsetchunk THREADJOIN ';' ;
auxfilekw: COMLOG | OUTPUT ;
filename: FILELIT | qstring | '^' SYM_REGEX ;
auxfilekwsetfile: STRINGLIT '=' filename ;
auxfilekwstmt: auxfilekw | auxfilekw STRINGLIT | auxfilekw auxfilekwsetfile | auxfilekw auxfilekwsetfile STRINGLIT ;
compilestmt: COMPILE filename | COMPILE filename filename ;
libfiles: LIB filename | LIB filename filename ;
libstmt: libfiles | libstmt STRINGLIT ;
declaretype: %empty | STRINGLET | MATRIXLET | SPARSEMATLET MATRIXLET | ARRAYMBR ;
decasnoper: '=' | DECQASSIGN | DECCASSIGN | NEC ;
declareassign: %empty | decasnoper letvalplainlist | decasnoper letrhs ;
decident: SYM_REGEX | SYM_REGEX '[' intlist ']' ;
declarelist: DECLARE declaretype decident | declarelist decident | declarelist ',' decident ;
declarestmt: declarelist declareassign ';' | DECLARE structdecstmt ';' ;
deletestmt: VDELETE STRINGLIT | deletestmt STRINGLIT | deletestmt ',' STRINGLIT ;
showflags: %empty | STRINGLIT ;
showstmt: SHOW showflags | SHOW showflags SYM_REGEX | SHOW showflags SYM_REGEX '*' ;
ukwcallstmt: SYM_KEYWORD | SYM_KEYWORD '^' SYM_REGEX | SYM_KEYWORD STRINGLIT ;
doslin: %empty | '^' SYM_REGEX | STRINGLIT ;
dosstmt: DOS doslin ;
edeq: %empty | '=' ;
edstmt: EDEX edeq doslin ;
callexehead: CALLEXE SYM_REGEX '(' SYM_REGEX | callexehead ',' SYM_REGEX ;
callexestmt: CALLEXE SYM_REGEX | callexehead ')' ;
anywhereanything: threadsetblock | ifblock | forblock | doblock | fnstmt | anywherestmt ;
fakescreenstmt: SCREEN SYM_REGEX ;
stopstmt: STOP | stopstmt STRINGLIT ;
anywherestmt: fakescreenstmt ';' | PRINTDOS expression ';' | callexestmt ';' | LOADEXE SYM_REGEX '=' fakefilename ';'
  | CLOSEA ';' | CLOSEA lhs_weakvarlist ';' | dosstmt ';' | edstmt ';' | showstmt ';' | DEBUGKW FILELIT ';'
  | DEBUGKW qstring ';' | EDIT FILELIT ';' | EDIT qstring ';' | declarestmt | deletestmt ';' | RUN filename ';'
  | RUN STRINGLIT filename ';' | auxfilekwstmt ';' | compilestmt ';' | libstmt ';' | CLS ';' | stopstmt ';'
  | OTWIDTH expression ';' | loopnextindexstmt ';' | SETARRAY SYM_REGEX ',' expression ',' expression ';'
  | structdecstmt ';' | librarystmt ';' | dlibrarystmt ';' | returnstmt ';' | loadstmt ';'
  | LOCATE expression ',' expression ';' | SAVE savepath ';' | SAVE STRINGLIT savepath ';' | savestmt ';'
  | fakeifdef | fakeifndef | fakeifminkrnlver | fakeinclude | fakeppIF fakeppEOPP | fakeppIFCPLX fakeppEOPP
  | fakeppIFREAL fakeppEOPP | fakeppIFOS2WIN fakeppEOPP | fakeppIFUNIX fakeppEOPP | fakeppIFMAC fakeppEOPP
  | fakeppIFLIGHT fakeppEOPP | fakeppIFDOS fakeppEOPP | fakeppELSE fakeppEOPP | fakeppENDIF fakeppEOPP
  | fakeppIFDLLCALL fakeppEOPP | fakedefineci | fakedefinecs | fakeundef | formatstmt ';' | LABEL ':'
  | printstmt printeos | anywherekeywordstmt ';' | assignstmt ';' | ';' | error ';' { yyerrok; } ;
looponlystmt: loopifblock | BREAK ';' | CONTINUE ';' ;
loopokaystmt: looponlystmt | anywhereanything ;
dotype: WHILE | UNTIL ;
dostmt: DO dotype expression ';' | dostmt loopokaystmt ;
doblock: dostmt ENDO ';' ;
forblock: forstmt ITEREND ';' { srcpLoopClose(); } ;
forstmt: ITER '(' expression ',' expression ',' expression ')' ';' { srcpLoopOpen(); }
  | ITER var '(' expression ',' expression ',' expression ')' ';' { srcpLoopOpen(); }
  | forstmt loopokaystmt ;
printeos: ';' | DBLSEMI | printsep ';' | printsep DBLSEMI ;
qstringsep: %empty | printsep ;
qstringldr: QSTRINGLDR qstringsep | qstringldr QSTRINGLDR qstringsep ;
qstring: QSTRING | qstringldr QSTRING ;
printexpr: expression | '$' expression | STRINGLIT ;
printsep: ' ' | printsep ' ' ;
printstmt: PRINT | printstmt printsep printexpr ;
callstmt: CALL expression | CALL exprlist | CALL pexprlist ;
externalvartype: CALLPROC | MATRIXLET | STRINGLET ;
externalstmt: EXTERNAL externalvartype SYM_REGEX | externalstmt ',' SYM_REGEX ;
gotolabel: SYM_REGEX | LABEL ;
pargs: %empty | '(' expression ')' | pexprlist ;
msymstmt: MISSTRNG qstring | MISSTRNG STRINGLIT | MISSTRNG '^' weakvar ;
fakefilename: SYM_REGEX | SYM_REGEX '.' SYM_REGEX | OUTPUT '.' SYM_REGEX ;
fakeopenmode: %empty | STRINGLIT | STRINGLIT expression | STRINGLIT STRINGLIT | STRINGLIT STRINGLIT STRINGLIT
  | STRINGLIT STRINGLIT STRINGLIT expression ;
openfilename: FILELIT | qstring | '^' weakvar ;
openstmt: OPENF weakvar '=' openfilename fakeopenmode { srcpTarget($2); } ;
createflags: %empty | createflags STRINGLIT ;
createargs: filename | STRINGLIT ',' expression ',' expression | STRINGLIT ',' expression ',' expression ',' expression
  | '^' SYM_REGEX ',' expression ',' expression | '^' SYM_REGEX ',' expression ',' expression ',' expression ;
createstmt: CREATF createflags weakvar '=' filename STRINGLIT createargs ;
t4loopvar: %empty | T4_LOOPVAR ;
fakethreadforstmt: THREADFOR t4loopvar '(' expression ',' expression ',' expression ')' { srcpThreadFor(); } ;
fakethreadendforstmt: THREADENDFOR { srcpThreadEndFor(); } ;
anywherekeywordstmt: ukwcallstmt | SAVEALL filename | USE filename | fakethreadforstmt | fakethreadendforstmt | CHKINTR
  | MASKON | MASKOFF | DLLCALL SYM_REGEX '(' lrhs_varlist ')' | DLLCALL STRINGLIT SYM_REGEX '(' lrhs_varlist ')'
  | GRAPH expression ',' expression | LINEQQ expression ',' expression | RECON expression | REMOD expression
  | REMULT expression | RESEED expression | VPSYM expression | createstmt | openstmt | POP poplist | msymstmt
  | NDPCLEX | TRAP expression | TRAP expression ',' expression | GOTO gotolabel pargs | GOSUB gotolabel pargs
  | USERERR expression | USERERRAT expression | EXPR expression | externalstmt | EXTERNAL structdecstmt
  | callstmt | letstmt | ENDIT | CLEAR lhs_weakvarlist | CLEARG lhs_weakvarlist ;
intlist: INTEGER | intlist ',' INTEGER ;
letident: SYM_REGEX { srcpTarget($1); } | SYM_REGEX '[' intlist ']' { srcpTarget($1); } ;
letstrval: qstring | STRINGLIT ;
fakenegletval: '-' NUMBER ;
letval: letstrval | NUMBER | fakenegletval | '.' ;
letstrvallist: letstrval letstrval | letstrval ',' letstrval | letstrvallist letstrval | letstrvallist ',' letstrval ;
letvallist: letval letval | letval ',' letval | letvallist letval | letvallist ',' letval ;
letstrvalplainlist: letstrval | letstrvalplainlist letstrval ;
letvalplainlist: letval | letvalplainlist letval ;
letmathead: LET letident | LET MATRIXLET letident ;
letarrayhead: LET ARRAYMBR letident ;
letstringhead: LET STRINGLET letident | STRINGLET letident ;
sparseident: SYM_REGEX ;
letsparsemathead: LET SPARSEMATLET MATRIXLET sparseident | SPARSEMATLET MATRIXLET sparseident ;
letstmt: letmathead | letmathead '=' letvalplainlist | letmathead '=' letrhs | letstringhead
  | letstringhead '=' letstrvalplainlist | letstringhead '=' '{' letstrvallist '}' | letsparsemathead | letarrayhead
  | letarrayhead '=' letvalplainlist | letarrayhead '=' letrhs ;
letrhs: '{' '}' | '{' letval '}' | '{' letvallist '}' ;
rhs: letrhs | expression ;
assignstmt: structderef '=' rhs { srcpTargetSlice($1, $2); }
  | weakvar '=' rhs { srcpTarget($1); }
  | strictvar '=' expression { srcpTarget($1); }
  | varindexed '=' expression { srcpTargetSlice($1, $2); }
  | '{' var '}' '=' expression { srcpTarget($2); }
  | '{' varplus '}' '=' expression { srcpTargetSlice($2, $3); }
  | lhslist '=' expression ;
lhslisthead: '{' var ',' { srcpTarget($2); } | '{' varplus ',' { srcpTargetSlice($2, $3); }
  | lhslisthead var ',' { srcpTarget($2); } | lhslisthead varplus ',' { srcpTargetSlice($2, $3); } ;
lhslist: lhslisthead var '}' { srcpTarget($2); } | lhslisthead varplus '}' { srcpTargetSlice($2, $3); } ;
varplus: structderef | varindexed ;
exprlist: expression ',' expression | exprlist ',' expression ;
weakvar: SYM_REGEX | MATRIXVAR | STRINGVAR | ARRAYVAR | STRUCTPTR ;
lhs_weakvarlist: weakvar { srcpTarget($1); } | lhs_weakvarlist ',' weakvar { srcpTarget($3); } ;
strictvar: SPARSEVAR | STRUCTVAR ;
var: weakvar | strictvar ;
indisep: ISEP | indisep ISEP ;
indices: expression indisep | expression indisep ':' indisep expression indisep ;
dimindices: indices | dimindices indices ;
indie: '.' indisep | dimindices ;
varindexedhead: var '[' indisep indie | varindexedhead ',' indisep indie ;
varindexed: varindexedhead ']' ;
structmemberref: var | varindexed ;
structderef: var POINTY structmemberref | varindexed POINTY structmemberref | var '.' structmemberref
  | varindexed '.' structmemberref | structderef '.' structmemberref ;
primary_expression: addressof | var { srcpUse($1); } | varplus { srcpUseSlice($1); } | T4_LOOPVAR | SYM_PROC | SYM_FN
  | NUMBER | qstring | '(' expression ')' ;
userprocfn: SYM_REGEX | SYM_PROC | SYM_FN ;
addressof: '&' SYM_REGEX ;
expression: primary_expression | userprocfn '(' ')' | userprocfn '(' expression ')' | userprocfn '(' exprlist ')'
  | KRNLFUNC '(' '$' fakeinteger ')' | KRNLFUNC | KRNLFUNC '(' ')' | KRNLFUNC '(' expression ')' | KRNLFUNC '(' exprlist ')'
  | expression EQV expression | expression XOR expression | expression OR expression | expression AND expression
  | NOT expression
  | expression EQ expression | expression EQF expression | expression '>' expression | expression GTE expression
  | expression GTEF expression | expression GTF expression | expression '<' expression | expression LTE expression
  | expression LTEF expression | expression LTF expression | expression NE expression | expression NEC expression
  | expression NEF expression | expression STREQ expression | expression STRGT expression | expression STRGTE expression
  | expression STRLT expression | expression STRLTE expression | expression STRNE expression | expression STRNEC expression
  | expression DOTEQV expression | expression DOTXOR expression | expression DOTOR expression | expression DOTAND expression
  | DOTNOT expression
  | expression DOTEQ expression | expression DOTEQF expression | expression DOTGT expression | expression DOTGTE expression
  | expression DOTGTEF expression | expression DOTGTF expression | expression DOTLT expression | expression DOTLTE expression
  | expression DOTLTEF expression | expression DOTLTF expression | expression DOTNE expression | expression DOTNEC expression
  | expression DOTNEF expression | expression DSTEQ expression | expression DSTGT expression | expression DSTGTE expression
  | expression DSTLT expression | expression DSTLTE expression | expression DSTNE expression | expression DSTNEC expression
  | expression SPDOTEQF expression | expression SPDOTGTEF expression | expression SPDOTGTF expression
  | expression SPDOTLTEF expression | expression SPDOTLTF expression | expression SPDOTNEF expression
  | expression SCALVCAT expression | expression '|' expression | expression VCATSTRARRAY expression
  | expression '~' expression | expression HCATSTRARRAY expression
  | expression '-' expression | expression '+' expression | expression STRADD expression
  | expression '%' expression
  | expression '/' expression | expression DOTDIV expression | expression DOTMULT expression | expression HDP expression
  | expression KP expression | expression '*' expression
  | expression '\'' expression %prec XPRIMEY
  | '-' expression %prec UMINUS
  | expression DOTPOWER expression | expression '^' expression
  | expression '!' | expression '\'' | expression DTRANSPOSE ;

%%
