# Sources the unity builds (ORVEX_UNITY_BUILD) compile on their own: each defines a file-local name
# (a helper, constant or type in an anonymous namespace, or a macro) that another file of its target
# defines too, so the two cannot share a batch. Add a file here when unity-fallback.sh names its
# batch; renaming the clashing name is as good.
if(NOT ORVEX_UNITY_BUILD AND NOT ORVEX_TEST_UNITY_BUILD)
  return()
endif()
set(ORVEX_UNITY_ALONE
  asciiconv_core            tools/asciiconv/acpacked.cpp
  orvex_app_menus           QTgui/src/app/workingdirectory.cpp
  orvex_commandpage         QTgui/src/command/commandhistory.cpp
  orvex_data                QTgui/src/data/symbolwindowmanage.cpp
  orvex_data_filter         QTgui/src/data/dateformatdialog.cpp
  orvex_debugpage           QTgui/src/debug/debugpagelists.cpp
  orvex_editor_document     QTgui/src/editor/document/sourcedocumentmenu.cpp
  orvex_editor_document     QTgui/src/editor/document/sourcedocumentparse.cpp
  orvex_editor_page         QTgui/src/editor/page/editorwindowsession.cpp
  orvex_kernel              kernel/archive/oxaqueries.cpp
  orvex_kernel              kernel/archive/oxasome.cpp
  orvex_kernel              kernel/archive/oxastruct.cpp
  orvex_kernel              kernel/archive/oxastructhandlers.cpp
  orvex_kernel              kernel/archive/oxawrite.cpp
  orvex_kernel              kernel/compiler/autoload.cpp
  orvex_kernel              kernel/compiler/dataloopgen.cpp
  orvex_kernel              kernel/compiler/dllstmt.cpp
  orvex_kernel              kernel/core/assignindexed_sparse.cpp
  orvex_kernel              kernel/core/assignindexed_str.cpp
  orvex_kernel              kernel/core/assignindexed_struct.cpp
  orvex_kernel              kernel/core/executor.cpp
  orvex_kernel              kernel/core/symtable.cpp
  orvex_kernel              kernel/core/wsbuiltins.cpp
  orvex_kernel              kernel/core/wsnew.cpp
  orvex_kernel              kernel/dates/dtparse.cpp
  orvex_kernel              kernel/debugger/dbgengine.cpp
  orvex_kernel              kernel/files/dataframes/dfservices.cpp
  orvex_kernel              kernel/files/dataframes/dftext.cpp
  orvex_kernel              kernel/hashpool/sorttables.cpp
  orvex_kernel              kernel/indexing/catsparse.cpp
  orvex_kernel              kernel/indexing/catstruct.cpp
  orvex_kernel              kernel/indexing/idxops.cpp
  orvex_kernel              kernel/indexing/idxstring.cpp
  orvex_kernel              kernel/linalg/eig/eigh.cpp
  orvex_kernel              kernel/linalg/eig/schur.cpp
  orvex_kernel              kernel/linalg/solve/lsolve.cpp
  orvex_kernel              kernel/linalg/solve/lsq.cpp
  orvex_kernel              kernel/linalg/solve/norm.cpp
  orvex_kernel              kernel/numeric/dense/eisphqr.cpp
  orvex_kernel              kernel/numeric/dense/panelorth.cpp
  orvex_kernel              kernel/numeric/dist/distbetaratio.cpp
  orvex_kernel              kernel/numeric/dist/distcounts.cpp
  orvex_kernel              kernel/numeric/dist/distgammaratio.cpp
  orvex_kernel              kernel/numeric/dist/distnormal.cpp
  orvex_kernel              kernel/numeric/integration/mvtintegrate.cpp
  orvex_kernel              kernel/numeric/special/distspecial.cpp
  orvex_kernel              kernel/output/numtostr.cpp
  orvex_kernel              kernel/output/outfile.cpp
  orvex_kernel              kernel/output/printfm.cpp
  orvex_kernel              kernel/random/rndlegacy.cpp
  orvex_kernel              kernel/random/rndmulti.cpp
  orvex_kernel              kernel/random/rndstate.cpp
  orvex_kernel              kernel/random/rngsobol.cpp
  orvex_kernel              kernel/random/rngwh.cpp
  orvex_kernel              sparselib/sparsedirect.cpp
  orvex_packagewindows      QTgui/src/packages/windows/packagemaindialog.cpp
  orvex_packagewindows      QTgui/src/packages/windows/packagerepodialog.cpp
  orvex_packagewindows      QTgui/src/packages/windows/repopackagesmodel.cpp
  orvex_preferences         QTgui/src/preferences/graphicspage.cpp
  orvex_qtc_style           QTgui/src/framework/utils/manhattanstyle.cpp
  orvex_qtc_utils           QTgui/src/framework/utils/textfileformat.cpp
  orvexpkg_lib              QTgui/src/packages/orvexpkg/manager.cpp
  plotcore                  plotcore/charts/axisticks.cpp
  plotcore                  plotcore/charts/plotoverlays.cpp
  plotcore                  plotcore/container/ovprintpreviewdialog.cpp
  qtgui_datafilter_test     tests/QTgui/src/data/filterdatavaluewidget_test.cpp
  qtgui_datafilter_test     tests/QTgui/src/data/filterviews_test.cpp
  qtgui_packages_conda_test tests/QTgui/src/packages/conda/condainstaller_test.cpp
  qtgui_qtc_style_test      tests/QTgui/src/framework/utils/manhattanstyle_test.cpp
  test_asciiconv            tests/tools/asciiconv_readers_test.cpp
  test_compiler             tests/kernel/compiler/blocks_test.cpp
  test_engine               tests/kernel/engine/foreignlib_test.cpp
  test_engine               tests/kernel/engine/workspace_test.cpp
  test_engine_progs         tests/kernel/engine/builtinstops_test.cpp
  test_numeric_dist         tests/kernel/numeric/dist/distbeta_test.cpp
  test_numeric_dist         tests/kernel/numeric/dist/distgamma_test.cpp
  test_numeric_dist         tests/kernel/numeric/special/distspecial_test.cpp
  test_numeric_distfamilies tests/kernel/numeric/dist/distsearch_test.cpp
  test_numeric_distfamilies tests/kernel/numeric/dist/diststudent_test.cpp
  test_numeric_eigen        tests/kernel/numeric/dense/svdkernel_test.cpp
  test_numeric_lu           tests/kernel/numeric/dense/paneleig_test.cpp
  test_output_builtins      tests/kernel/output/numtostr_test.cpp
  test_parser               tests/kernel/parser/srcparse_test.cpp
  test_plotcore             tests/plotcore/chartwindows_test.cpp
  test_plotcore             tests/plotcore/gfxwindow_test.cpp
  test_plotcore             tests/plotcore/propertydefaults_test.cpp
  test_plotcore             tests/plotcore/propertymapping_test.cpp
  test_plotcore             tests/plotcore/scene_test.cpp
  test_plotcore             tests/plotcore/sceneplacement_test.cpp
  test_sparselib            tests/sparselib/sparseelemoracle_test.cpp
  test_tkfview_core         tests/tkfview/document_test.cpp
  torvex_front              console/consoleargs.cpp
  torvex_front              console/viewers.cpp
)
while(ORVEX_UNITY_ALONE)
  list(POP_FRONT ORVEX_UNITY_ALONE target file)
  if(TARGET ${target})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endwhile()
