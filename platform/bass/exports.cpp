// The audio-library stand-in's entry points as the built-in module "bass.dll": the 39 names the engine
// looks up, in its lookup order, plus BASS_SampleStop.
#include "bass/bass.h"
#include "win32/modules.h"

namespace plat {
namespace {

// Pairs each entry point's name with the address of its function, so that code holding only a
// string can reach the implementation; the module record at the end of the file publishes the
// table together with its name and size. One table holds functions of many signatures, so an entry
// says nothing about parameters or return type: a changed prototype also needs its PFN_ type in
// bass.h changed, or a call through the looked-up pointer passes the wrong arguments. The compiler
// checks the function in each row but not the string beside it, so a misspelled name still builds.
const ModuleExport kBassExports[] = {
    {"BASS_GetVersion", ExportOf(&BASS_GetVersion)},
    {"BASS_GetDeviceDescription", ExportOf(&BASS_GetDeviceDescription)},
    {"BASS_Init", ExportOf(&BASS_Init)},
    {"BASS_Free", ExportOf(&BASS_Free)},
    {"BASS_Start", ExportOf(&BASS_Start)},
    {"BASS_Pause", ExportOf(&BASS_Pause)},
    {"BASS_Update", ExportOf(&BASS_Update)},
    {"BASS_Stop", ExportOf(&BASS_Stop)},
    {"BASS_SetConfig", ExportOf(&BASS_SetConfig)},
    {"BASS_SampleLoad", ExportOf(&BASS_SampleLoad)},
    {"BASS_SampleCreate", ExportOf(&BASS_SampleCreate)},
    {"BASS_SampleCreateDone", ExportOf(&BASS_SampleCreateDone)},
    {"BASS_SampleGetInfo", ExportOf(&BASS_SampleGetInfo)},
    {"BASS_SampleGetChannel", ExportOf(&BASS_SampleGetChannel)},
    {"BASS_SampleFree", ExportOf(&BASS_SampleFree)},
    {"BASS_MusicLoad", ExportOf(&BASS_MusicLoad)},
    {"BASS_MusicFree", ExportOf(&BASS_MusicFree)},
    {"BASS_MusicGetOrders", ExportOf(&BASS_MusicGetOrders)},
    {"BASS_MusicGetOrderPosition", ExportOf(&BASS_MusicGetOrderPosition)},
    {"BASS_MusicSetAttribute", ExportOf(&BASS_MusicSetAttribute)},
    {"BASS_MusicGetAttribute", ExportOf(&BASS_MusicGetAttribute)},
    {"BASS_StreamCreateFile", ExportOf(&BASS_StreamCreateFile)},
    {"BASS_StreamFree", ExportOf(&BASS_StreamFree)},
    {"BASS_ChannelGetInfo", ExportOf(&BASS_ChannelGetInfo)},
    {"BASS_ChannelGetAttributes", ExportOf(&BASS_ChannelGetAttributes)},
    {"BASS_ChannelSetAttributes", ExportOf(&BASS_ChannelSetAttributes)},
    {"BASS_ChannelSlideAttributes", ExportOf(&BASS_ChannelSlideAttributes)},
    {"BASS_ChannelIsSliding", ExportOf(&BASS_ChannelIsSliding)},
    {"BASS_ChannelSetFlags", ExportOf(&BASS_ChannelSetFlags)},
    {"BASS_ChannelGetData", ExportOf(&BASS_ChannelGetData)},
    {"BASS_ChannelPlay", ExportOf(&BASS_ChannelPlay)},
    {"BASS_ChannelPause", ExportOf(&BASS_ChannelPause)},
    {"BASS_ChannelStop", ExportOf(&BASS_ChannelStop)},
    {"BASS_ChannelIsActive", ExportOf(&BASS_ChannelIsActive)},
    {"BASS_ChannelGetLength", ExportOf(&BASS_ChannelGetLength)},
    {"BASS_ChannelGetPosition", ExportOf(&BASS_ChannelGetPosition)},
    {"BASS_ChannelSetPosition", ExportOf(&BASS_ChannelSetPosition)},
    {"BASS_ChannelSeconds2Bytes", ExportOf(&BASS_ChannelSeconds2Bytes)},
    {"BASS_ChannelBytes2Seconds", ExportOf(&BASS_ChannelBytes2Seconds)},
    {"BASS_SampleStop", ExportOf(&BASS_SampleStop)},
};

}  // namespace

// The explicit extern is needed because a const object at namespace scope is otherwise private to
// its source file, and other files could not link to it. The table itself stays private and is
// reached through this record. The count comes from the array's size, here 40 rows, so an added or
// removed row is picked up without a second edit.
extern const BuiltinModule kBassModule = {"bass.dll", kBassExports, sizeof(kBassExports) / sizeof(kBassExports[0])};

}  // namespace plat
