# Precompiled headers. Most of a source's compile time here goes into reading
# the same standard, Qt and platform headers again and again; each
# target below reads them once into a precompiled header instead. Each list
# names the fewest headers that bring in what most of the target's sources
# read anyway, directly or through their own headers. The lists only save
# time: every source still includes what it uses, and -DVORLANE_PCH=OFF
# builds without them to show it.
option(VORLANE_PCH "Precompile the headers most sources of a target share" ON)

option(VORLANE_UNITY "Compile each target's sources in batches" ON)

function(vorlane_batches target)
  if(VORLANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # gcc holds this warning back for classes of the file being compiled and
    # gives it for classes of included files. A batch includes its sources,
    # so every source's own classes over file-local types (test fixtures,
    # private helpers) would be reported although each is still one file's.
    # Sources compiled on their own keep it (vorlane_alone below), and so
    # does -DVORLANE_UNITY=OFF for headers.
    # (C++ alone: a target's C sources, such as generated protocol glue,
    # would be told of an option C does not have.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
endfunction()

function(vorlane_pch target)
  if(NOT TARGET ${target})
    return()
  endif()
  if(VORLANE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
  vorlane_batches(${target})
endfunction()

# A test target reads the precompiled header of the library it tests rather
# than one of its own. gcc's precompiled headers run to hundreds of
# megabytes each: with one per test target as well, the build took 7 GB of
# disk rather than 4, and more compile time, not less, as those headers cost
# more to build than they saved.
function(vorlane_pch_reuse target library)
  if(NOT TARGET ${target})
    return()
  endif()
  if(VORLANE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${library})
    # gcc takes the header only where the macros it was built with are the
    # same, such as those of the toolkit modules the library alone links.
    target_compile_definitions(${target} PRIVATE
      $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  endif()
  vorlane_batches(${target})
endfunction()

# Sources compiled on their own even in batches: each keeps file-local
# helpers under names that another source of its target also uses, or
# reaches into a class in a way only its own file may.
function(vorlane_alone folder)
  if(folder MATCHES "^tests/" AND NOT BUILD_TESTING)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(SOURCE ${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
      APPEND PROPERTY COMPILE_OPTIONS -Wsubobject-linkage)
  endif()
endfunction()
# gcc's string-overflow check misreads the decimal packing's resize once the
# precompiled header has gone first, so that source reads its headers itself.
vorlane_alone(platform/rtl FMTBcd.cpp)
set_source_files_properties(platform/rtl/FMTBcd.cpp DIRECTORY ${PROJECT_SOURCE_DIR}/platform/rtl
  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
vorlane_alone(engine FFDecode.cpp FFInputs.cpp)
vorlane_alone(support KitUtils.cpp)
vorlane_alone(ui/foundation vlContainerPopup.cpp vlLookAndFeels.cpp)
vorlane_alone(ui/editors vlEdit.cpp vlMaskEditRegExprModes.cpp)
vorlane_alone(ui/controls vlFilterControlInput.cpp vlFilterDialog.cpp vlMemo.cpp vlProgressBarViewInfo.cpp)
vorlane_alone(ui/grid vlGridTableViewInfoGroupRows.cpp vlGridTableViewInfoMasterRows.cpp)
vorlane_alone(skin SknSubClassCheck.cpp)
vorlane_alone(app OptionValues.cpp filters_u.cpp mainUStatus.cpp)
vorlane_alone(tests/app/main mainUTest.cpp)
vorlane_alone(tests/platform/rtl StringListTest.cpp)
vorlane_alone(tests/engine FFDecodeTest.cpp FFEncodeTest.cpp FFJoinTest.cpp FFmpegTaskTest.cpp
  FrameHookTest.cpp FFOptionsTest.cpp FFOwnFiltersTest.cpp)
vorlane_alone(tests/support SxRTTITest.cpp)
vorlane_alone(tests/ui/foundation vlGraphicsImagesTest.cpp vlGraphicsTest.cpp
  vlLookAndFeelPaintersTest.cpp)
vorlane_alone(tests/ui/data vlCustomDataStreamTest.cpp vlCustomDataTest.cpp vlFilterTest.cpp)
vorlane_alone(tests/ui/editors vlEditTest.cpp vlMaskEditTest.cpp vlRegExprTest.cpp
  vlStandardMaskTest.cpp vlTextEditTest.cpp)
vorlane_alone(tests/ui/controls vlCheckBoxTest.cpp vlFilterControlTest.cpp vlFilterDialogTest.cpp)
vorlane_alone(tests/ui/grid vlGridCustomTableViewEditingTest.cpp vlGridTableViewRowsTest.cpp)
vorlane_alone(tests/skin SknManageTest.cpp SknSubClassPanelsTest.cpp SknSubClassScrollTest.cpp
  SknSubClassTabTest.cpp SknSubClassTest.cpp SknSubClassTrackTest.cpp)

vorlane_pch(vorlane_app
  [["app/OptionString.h"]] [["platform/controls/Forms.h"]] [["platform/controls/StdCtrls.h"]]
  [["platform/graphics/Bitmap.h"]] [["platform/rtl/TypInfo.h"]] [["platform/rtl/Variant.h"]])
vorlane_pch_reuse(vorlane_app_form_tests vorlane_app)
vorlane_pch_reuse(vorlane_app_main_tests vorlane_app)
vorlane_pch_reuse(vorlane_app_tests vorlane_app)
vorlane_pch(vorlane_controls
  [["platform/controls/Controls.h"]])
vorlane_pch_reuse(vorlane_controls_tests vorlane_controls)
vorlane_pch(vorlane_engine
  [["engine/AVUtilStubs.h"]] [["engine/FFmpeg.h"]])
vorlane_pch_reuse(vorlane_engine_tests vorlane_engine)
vorlane_pch(vorlane_graphics
  [["platform/graphics/Bitmap.h"]])
vorlane_pch_reuse(vorlane_graphics_tests vorlane_graphics)
vorlane_pch(vorlane_rtl
  [["platform/rtl/Component.h"]] [["platform/rtl/Exception.h"]])
vorlane_pch_reuse(vorlane_rtl_tests vorlane_rtl)
vorlane_pch(vorlane_skin
  [["platform/controls/Forms.h"]] [["skin/SknData.h"]] [["skin/SknForm.h"]] [["skin/SknManage.h"]]
  [["skin/SknSubClass.h"]])
vorlane_pch_reuse(vorlane_skin_tests vorlane_skin)
vorlane_pch(vorlane_support
  <QStringList> [["platform/graphics/Graphics.h"]])
vorlane_pch_reuse(vorlane_support_kit_tests vorlane_support)
vorlane_pch_reuse(vorlane_support_storage_tests vorlane_support)
vorlane_pch_reuse(vorlane_support_tests vorlane_support)
vorlane_pch(vorlane_ui_controls
  [["ui/controls/vlTextEditFlagValues.h"]] [["ui/editors/vlMaskEdit.h"]])
vorlane_pch_reuse(vorlane_ui_controls_tests vorlane_ui_controls)
vorlane_pch(vorlane_ui_data
  [["ui/data/vlDataConsts.h"]] [["ui/data/vlDataStorage.h"]] [["ui/data/vlDataUtils.h"]]
  [["ui/data/vlFilter.h"]] [["ui/foundation/vxCore.h"]])
# The data controller's unit is one unit split by concern over many files;
# in two batches its inline and template code compiled twice, a quarter more
# CPU for the target than when it was one file. One batch keeps it as it was.
if(TARGET vorlane_ui_data)
  set_target_properties(vorlane_ui_data PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
endif()
vorlane_pch_reuse(vorlane_ui_data_tests vorlane_ui_data)
vorlane_pch(vorlane_ui_editors
  [["ui/editors/vlEdit.h"]])
vorlane_pch_reuse(vorlane_ui_editors_tests vorlane_ui_editors)
vorlane_pch(vorlane_ui_foundation
  [["platform/controls/Controls.h"]] [["platform/rtl/Collection.h"]] [["platform/rtl/Startup.h"]]
  [["ui/foundation/vlGraphics.h"]])
vorlane_pch_reuse(vorlane_ui_foundation_tests vorlane_ui_foundation)
vorlane_pch(vorlane_ui_grid
  [["ui/grid/vlGrid.h"]] [["ui/grid/vlGridCustomTableView.h"]])
vorlane_pch_reuse(vorlane_ui_grid_tests vorlane_ui_grid)
