# Sources the unity builds (ORVEX_UNITY_BUILD) compile on their own: each defines a file-local name
# (a helper, constant or type in an anonymous namespace, or a macro) that another file of its target
# defines too, so the two cannot share a batch. Add a file here when unity-fallback.sh names its
# batch; renaming the clashing name is as good.
if(NOT ORVEX_UNITY_BUILD)
  return()
endif()
set(ORVEX_UNITY_ALONE
  asciiconv_core tools/asciiconv/acpacked.cpp
  orvex_kernel kernel/archive/oxaqueries.cpp
  orvex_kernel kernel/archive/oxasome.cpp
  orvex_kernel kernel/archive/oxawrite.cpp
  orvex_kernel kernel/compiler/dataloopgen.cpp
  orvex_kernel kernel/compiler/dllstmt.cpp
  orvex_kernel kernel/core/assignindexed_sparse.cpp
  orvex_kernel kernel/core/assignindexed_str.cpp
  orvex_kernel kernel/core/assignindexed_struct.cpp
  orvex_kernel kernel/core/wsbuiltins.cpp
  orvex_kernel kernel/dates/dtparse.cpp
  orvex_kernel kernel/debugger/dbgengine.cpp
  orvex_kernel kernel/files/dataframes/dftext.cpp
  orvex_kernel kernel/hashpool/sorttables.cpp
  orvex_kernel kernel/indexing/catsparse.cpp
  orvex_kernel kernel/indexing/catstruct.cpp
  orvex_kernel kernel/indexing/idxstring.cpp
  orvex_kernel kernel/linalg/eig/eigh.cpp
  orvex_kernel kernel/linalg/eig/schur.cpp
  orvex_kernel kernel/linalg/solve/lsq.cpp
  orvex_kernel kernel/linalg/solve/norm.cpp
  orvex_kernel kernel/numeric/dist/distcounts.cpp
  orvex_kernel kernel/numeric/dist/distgammaratio.cpp
  orvex_kernel kernel/numeric/dist/distnormal.cpp
  orvex_kernel kernel/numeric/special/distspecial.cpp
  orvex_kernel kernel/output/outfile.cpp
  orvex_kernel kernel/output/printfm.cpp
  orvex_kernel kernel/random/rndlegacy.cpp
  orvex_kernel kernel/random/rndmulti.cpp
  orvex_kernel kernel/random/rndstate.cpp
  orvex_kernel kernel/random/rngsobol.cpp
  orvex_kernel kernel/random/rngwh.cpp
  orvex_kernel sparselib/sparsedirect.cpp
  orvex_qtc_utils QTgui/src/framework/utils/textfileformat.cpp
  plotcore plotcore/charts/axisticks.cpp
  plotcore plotcore/charts/plotoverlays.cpp
  test_compiler tests/kernel/compiler/blocks_test.cpp
  test_engine tests/kernel/engine/workspace_test.cpp
  test_engine_progs tests/kernel/engine/builtinstops_test.cpp
  test_numeric_dist tests/kernel/numeric/dist/distbeta_test.cpp
  test_numeric_dist tests/kernel/numeric/dist/distgamma_test.cpp
  test_numeric_dist tests/kernel/numeric/special/distspecial_test.cpp
  test_numeric_distfamilies tests/kernel/numeric/dist/distsearch_test.cpp
  test_numeric_distfamilies tests/kernel/numeric/dist/diststudent_test.cpp
  test_numeric_eigen tests/kernel/numeric/dense/svdkernel_test.cpp
  test_numeric_lu tests/kernel/numeric/dense/paneleig_test.cpp
  test_output_builtins tests/kernel/output/numtostr_test.cpp
  test_parser tests/kernel/parser/srcparse_test.cpp
  test_plotcore tests/plotcore/chartwindows_test.cpp
  test_plotcore tests/plotcore/gfxwindow_test.cpp
  test_plotcore tests/plotcore/propertydefaults_test.cpp
  test_plotcore tests/plotcore/scene_test.cpp
  test_plotcore tests/plotcore/sceneplacement_test.cpp
  test_sparselib tests/sparselib/sparseelemoracle_test.cpp
  test_tkfview_core tests/tkfview/document_test.cpp
  torvex_front console/consoleargs.cpp
  torvex_front console/viewers.cpp
)
while(ORVEX_UNITY_ALONE)
  list(POP_FRONT ORVEX_UNITY_ALONE target file)
  if(TARGET ${target})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endwhile()
