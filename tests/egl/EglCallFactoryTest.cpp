/*
 * Checks which EGL call class the factory builds for a call id and trace version, the names of the
 * calls, the fields that a visit reports, and how a damaged or unsupported record fails. The first
 * tests go through a shared probe that feeds the factory zero-filled records, so they depend on
 * the choice of class and not on recorded values. The failure tests write a small trace of their
 * own and read it back through EglRecordReader, expecting an exception with an exact text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "EglCallReading.h"
#include "egl/EglCallFactory.h"
#include "egl/EglCalls.h"
#include "model/CallInfo.h"

namespace {

// Records of 96 zero bytes: more than any class reads.
const CallFactoryProbe kProbe(CreateEglCall, 96);

TEST(EglCallFactory, ChoosesTheLayoutByIdAndVersion)
{
    // Each row is a call id, a trace version and the class expected, with nullptr for none. The
    // rows sit on both sides of a layout change: id 1022 switches at versions 6, 9 and 10, so 8
    // still gives the version 6 class. kMaxVersion shows that the newest layout also serves later
    // versions. The number in a class name need not be its first version: CEgl_eglMakeCurrent_v1
    // starts at 7.
    kProbe.ExpectBuilds({
        {1022, 5, &typeid(CEgl_eglSwapBuffers_v1)},
        {1022, 6, &typeid(CEgl_eglSwapBuffers_v6)},
        {1022, 7, &typeid(CEgl_eglSwapBuffers_v6)},
        {1022, 8, &typeid(CEgl_eglSwapBuffers_v6)},
        {1022, 9, &typeid(CEgl_eglSwapBuffers_v9)},
        {1022, 10, &typeid(CEgl_eglSwapBuffers_v10)},
        {1022, 14, &typeid(CEgl_eglSwapBuffers_v10)},
        {1022, kMaxVersion, &typeid(CEgl_eglSwapBuffers_v10)},
        {1006, 5, nullptr},
        {1006, 6, &typeid(CEgl_eglCreateWindowSurface_v6)},
        {1006, 7, &typeid(CEgl_eglCreateWindowSurface_v7)},
        {1006, kMaxVersion, &typeid(CEgl_eglCreateWindowSurface_v7)},
        {1017, 5, nullptr},
        {1017, 6, &typeid(CEgl_eglInitialize_v6)},
        {1017, 7, &typeid(CEgl_eglInitialize_v7)},
        {1017, kMaxVersion, &typeid(CEgl_eglInitialize_v7)},
        {1018, 1, nullptr},
        {1018, 6, nullptr},
        {1018, 7, &typeid(CEgl_eglMakeCurrent_v1)},
        {1018, 8, &typeid(CEgl_eglMakeCurrent_v1)},
        {1018, 9, &typeid(CEgl_eglMakeCurrent_v2)},
        {1018, kMaxVersion, &typeid(CEgl_eglMakeCurrent_v2)},
        {1004, 1, nullptr},
        {1004, 5, nullptr},
        {1004, 6, &typeid(CEgl_eglCreatePbufferSurface_v6)},
        {1005, 5, nullptr},
        {1005, 6, &typeid(CEgl_eglCreatePixmapSurface_v6)},
        {1002, 5, &typeid(CEgl_eglCopyBuffers_v1)},
        {1002, 6, &typeid(CEgl_eglCopyBuffers_v6)},
        {1014, 1, &typeid(CEgl_eglGetDisplay_v1)},
        {1014, 6, &typeid(CEgl_eglGetDisplay_v6)},
        {1001, 1, &typeid(CEgl_eglChooseConfig_v1)},
        {1034, kMaxVersion, &typeid(CEgl_eglWaitClient_v1)},
        {1100, 7, &typeid(CEgl_eglSetSwapRectangleANDROID_v1)},
        {1105, 7, &typeid(CEgl_eglDestroyImageKHR_v1)},
    });
}

TEST(EglCallFactory, BuildsNothingOutsideItsIdsOrForVersionZero)
{
    // The ids next to both ends of the ranges 1001 to 1034 and 1100 to 1105, and one further away.
    kProbe.ExpectNoneBuilt({1000, 1035, 1099, 1106, 1200}, {0u, 1u, 7u, 10u, kMaxVersion});
    // Version 0 must build nothing even for ids that the factory knows.
    kProbe.ExpectNoneBuilt(CallFactoryProbe::Ids(1001, 1105), {0u});
}

TEST(EglCallFactory, CallNames)
{
    // An unknown id gives a null name, while 1000 gives an empty one. The names reach further than
    // the classes: 1106 has a name here although the factory builds nothing for it.
    ExpectCallNames(GetEglCallName, {
        {999, nullptr}, {1000, ""}, {1001, "eglChooseConfig"}, {1022, "eglSwapBuffers"},
        {1034, "eglWaitClient"}, {1035, nullptr}, {1050, nullptr}, {1099, nullptr},
        {1100, "eglSetSwapRectangleANDROID"}, {1105, "eglDestroyImageKHR"}, {1106, "eglCreateSyncKHR"},
        {1110, "eglGetSyncAttribKHR"}, {1111, nullptr},
    });
}

TEST(EglCallVisit, FieldsWithAndWithoutData)
{
    struct Case { u16 id; u32 version; bool withData; std::vector<std::string> names; u32 params; };
    // The parameter count can be lower than the number of fields. Id 1003 with data reports five
    // fields, but its attrib_list_config is not counted, which leaves 4; for id 1004 the extra
    // SurfaceDesc does count.
    const Case cases[] = {
        {1004, 14, true, {"dpy", "config", "attrib_list", "SurfaceDesc"}, 4},
        {1004, 14, false, {"dpy", "config", "attrib_list"}, 3},
        {1022, 10, false, {"dpy", "surface"}, 2},
        {1022, 10, true, {"dpy", "surface", "frame", "width", "height", "frameData"}, 6},
        {1022, 9, true, {"dpy", "surface"}, 2},
        {1003, 14, true, {"dpy", "config", "share_context", "attrib_list_contex", "attrib_list_config"}, 4},
        {1003, 14, false, {"dpy", "config", "share_context", "attrib_list_contex"}, 4},
        {1006, 7, true, {"dpy", "config", "win", "attrib_list", "attrib_list"}, 4},
        {1018, 8, true, {"dpy", "draw", "read", "ctx"}, 4},
        {1018, 9, true, {"dpy", "draw", "read", "ctx"}, 4},
        {1020, 14, true, {"dpy", "name"}, 2},
    };
    for (const Case& c : cases) {
        const std::string where = "id " + std::to_string(c.id) + " version " + std::to_string(c.version) +
                                  (c.withData ? " with data" : " without data");
        CallFactoryProbe::Visited v;
        kProbe.Visit(v, c.id, c.version, true, c.withData);
        // An assertion and not an expectation, because the loop below indexes the visited names by
        // the expected count.
        ASSERT_EQ(c.names.size(), v.Count()) << where;
        for (size_t k = 0; k < c.names.size(); ++k)
            EXPECT_EQ(c.names[k], v.Name(k)) << where << " field " << k;
        EXPECT_EQ(c.params, v.info.GetParamCount()) << where;
        EXPECT_NE(nullptr, v.info.GetReturn()) << where;
        EXPECT_STREQ(v.Call()->GetName(), v.Call()->GetNameString().c_str()) << where;
    }

    // The pbuffer's fourth field is an empty attribute list that is not in the record.
    CallFactoryProbe::Visited pbuffer;
    kProbe.Visit(pbuffer, 1004, 14, true, true);
    CDulmString text;
    (*pbuffer.info.GetFields())[3]->Print(text, nullptr);
    // Index 3 is SurfaceDesc; with no entries it prints as NULL and not as an empty text.
    EXPECT_STREQ("NULL", text.c_str());
}

TEST(EglCallVisit, CallsWithoutParametersGiveOnlyTheReturnValue)
{
    // Without parameters the field list itself is null, not an empty list, so code that walks the
    // fields has to check for it.
    for (u16 id : {1011, 1012, 1015, 1024, 1032, 1033, 1034}) {
        CallFactoryProbe::Visited v;
        kProbe.Visit(v, id, 14, true, true);
        EXPECT_EQ(nullptr, v.info.GetFields()) << id;
        EXPECT_TRUE(v.info.GetFieldNames().empty()) << id;
        EXPECT_NE(nullptr, v.info.GetReturn()) << id;
        EXPECT_STREQ("EGL", v.info.GetApiName()) << id;
    }
}

TEST(EglCallReadFailure, AttributeCountLargerThanThePayload)
{
    TraceWriter w(14);
    const std::vector<i8> sizes = DefaultTypeSizes();
    // The trace must announce the same type sizes that the payload is built with, or the reader
    // would take values of the wrong width.
    w.Header().typeSizes = sizes;
    PayloadBuilder p(sizes);
    // The array header announces 0x10000, which is 65536, but 32 bytes follow. The reader has to
    // notice this before it reads the entries.
    p.I32(1, 0x3000).U32(2, 1).U32(6, 1).ArrayHeader(0x1000, 0x10000).Bytes(std::vector<u8>(32, 0));
    w.Call(1001, p);
    EglRecordReader reader(w);
    ASSERT_TRUE(reader.IsOpen());
    try {
        reader.Read(0);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("Size readed from memmory is greater than blocksize", e.what());
    }
}

TEST(EglCallReadFailure, ImageHandlesNeedATypeTableWithTheirEntry)
{
    // A version-7 table has 27 or 28 entries; EGLImageKHR is entry 28.
    for (u32 revision : {1u, 2u}) {
        // Both table lengths must fail. Entries count from 0, so a table of 28 ends at entry 27,
        // one short of the image handle.
        for (u16 id : {1104, 1105}) {
            TraceWriter w(7);
            w.Header().typeTableRevision = revision;
            // 96 bytes are more than the call needs, so the failure comes from the type table and
            // not from a short record.
            w.Call(id, std::vector<u8>(96, 0));
            EglRecordReader reader(w);
            ASSERT_TRUE(reader.IsOpen());
            ASSERT_EQ(revision == 1 ? 28 : 27, reader.Trace().m_typeSizeCount);
            // This error is thrown as a plain string, unlike the std::logic_error of the size
            // check above.
            try {
                reader.Read(0);
                ADD_FAILURE() << "no exception for " << id;
            } catch (const char* text) {
                EXPECT_STREQ("Undefined Es Type in record library", text);
            }
        }
    }
}

} // namespace
