/*
 * Tests how CEglHandleMap turns a recorded EGL config and its attribute list into a config of the
 * host. The fixture swaps four host entry points for fakes that log their calls and answer from a
 * script in a global fake, and puts the real ones back afterwards. The attempts under test run in
 * a fixed order: the recorded list, a rebuilt and reordered list, relaxed versions of it, a bare
 * list, whatever eglGetConfigs offers, and at last an exception. Other tests cover the cache of
 * matched configs, empty lists and the text of a config dump.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/EglHandleMap.h"
#include "gl/EglHost.h"

namespace {

typedef std::vector<EGLint> List;

// Scripted stand-ins for the four entry points the matcher uses.
struct SFakeEgl
{
    std::vector<List> chooseLists;  // every list eglChooseConfig saw, terminator dropped
    std::vector<bool> chooseScript; // per call: found a config; calls past the end find none
    // Result and error of the first choose call if it finds nothing. Later misses return EGL_TRUE
    // with a count of 0 and raise no error.
    EGLBoolean firstResult = EGL_TRUE;
    EGLint firstError = EGL_SUCCESS;
    // Decides the last resort: with false, eglGetConfigs reports 0 configs and the matcher has
    // nothing left but to throw.
    bool configsSucceed = false;
    int getConfigsCalls = 0;
    int attribCalls = 0;
    // Answers for eglGetConfigAttrib; an attribute missing here leaves the caller's value
    // untouched.
    std::map<EGLint, EGLint> attribs;
    EGLint pendingError = EGL_SUCCESS;
};
// EGL entry points carry no user data, so the fakes reach the running test's script through this
// pointer. It is set between SetUp and TearDown.
SFakeEgl* g_fake = nullptr;

// Encodes the index of the choose call in the handle, so a returned config tells which attempt
// succeeded: ConfigFor(3) is 0x5003, from the fourth call.
EGLConfig ConfigFor(size_t n) { return (EGLConfig)(uintptr_t)(0x5000 + n); }

EGLBoolean FakeChoose(EGLDisplay, const EGLint* list, EGLConfig* configs, EGLint, EGLint* count)
{
    List seen;
    // The loop steps over pairs and compares just the keys with EGL_NONE, so a pair such as
    // EGL_TRANSPARENT_TYPE, EGL_NONE is logged in full. The matcher must close its list at a key
    // position, or this reads past the end.
    for (int i = 0; list[i] != EGL_NONE; i += 2) {
        seen.push_back(list[i]);
        seen.push_back(list[i + 1]);
    }
    // Taken before the push, so the first call has index 0 and is answered by chooseScript[0].
    size_t n = g_fake->chooseLists.size();
    g_fake->chooseLists.push_back(seen);
    bool found = n < g_fake->chooseScript.size() && g_fake->chooseScript[n];
    *count = found ? 1 : 0;
    if (found)
        *configs = ConfigFor(n);
    // The index counts from the last reset of the fake, so a second Match on the same fake no
    // longer gets firstResult or firstError.
    if (n == 0 && !found) {
        g_fake->pendingError = g_fake->firstError;
        return g_fake->firstResult;
    }
    return EGL_TRUE;
}

EGLint FakeGetError()
{
    // Reading clears the error, as the real eglGetError does; a second read gives EGL_SUCCESS.
    EGLint e = g_fake->pendingError;
    g_fake->pendingError = EGL_SUCCESS;
    return e;
}

EGLBoolean FakeGetConfigs(EGLDisplay, EGLConfig* configs, EGLint, EGLint* count)
{
    ++g_fake->getConfigsCalls;
    *count = g_fake->configsSucceed ? 1 : 0;
    // 0x9000 lies well apart from the ConfigFor handles used here, so a test can tell this
    // fallback from a chosen config.
    if (g_fake->configsSucceed)
        *configs = (EGLConfig)(uintptr_t)0x9000;
    return EGL_TRUE;
}

EGLBoolean FakeGetConfigAttrib(EGLDisplay, EGLConfig, EGLint attrib, EGLint* value)
{
    // Counted before the lookup, so queries for attributes that the map lacks are included.
    ++g_fake->attribCalls;
    auto it = g_fake->attribs.find(attrib);
    if (it != g_fake->attribs.end())
        *value = it->second;
    return EGL_TRUE;
}

class ConfigMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host table is changed in place and outlives the test. The four pointers are saved
        // before they are overwritten; without their return in TearDown, later users of the table
        // would run the fakes with a null g_fake.
        m_host = GetEglHost();
        m_choose = m_host->eglChooseConfig;
        m_error = m_host->eglGetError;
        m_configs = m_host->eglGetConfigs;
        m_attrib = m_host->eglGetConfigAttrib;
        m_host->eglChooseConfig = FakeChoose;
        m_host->eglGetError = FakeGetError;
        m_host->eglGetConfigs = FakeGetConfigs;
        m_host->eglGetConfigAttrib = FakeGetConfigAttrib;
        g_fake = &m_fake;
        static uintptr_t next = 0;
        m_display = (EGLDisplay)(0xE0000000u + ++next);  // a fresh config cache per test
    }
    void TearDown() override
    {
        m_host->eglChooseConfig = m_choose;
        m_host->eglGetError = m_error;
        m_host->eglGetConfigs = m_configs;
        m_host->eglGetConfigAttrib = m_attrib;
        g_fake = nullptr;
    }

    // Runs the matcher with stdout captured; count defaults to the list's size.
    EGLConfig Match(u64 recorded, const List& list, std::string* out, u32 count = ~0u)
    {
        // gtest allows one stdout capture at a time, so both the normal path and the catch block
        // must end this one, or the next Match could not start its own.
        testing::internal::CaptureStdout();
        EGLConfig config = 0;
        try {
            config = m_maps.MatchConfig(m_display, recorded, list.empty() ? nullptr : list.data(),
                                        count == ~0u ? (u32)list.size() : count);
        } catch (...) {
            *out = testing::internal::GetCapturedStdout();
            // Rethrown after the text is saved, so a test can check the exception and the output
            // of the same call.
            throw;
        }
        *out = testing::internal::GetCapturedStdout();
        return config;
    }

    SEglHost* m_host = nullptr;
    PFNEGLCHOOSECONFIGPROC m_choose = nullptr;
    PFNEGLGETERRORPROC m_error = nullptr;
    PFNEGLGETCONFIGSPROC m_configs = nullptr;
    PFNEGLGETCONFIGATTRIBPROC m_attrib = nullptr;
    SFakeEgl m_fake;
    CEglHandleMap m_maps;
    EGLDisplay m_display = 0;
};

// Seven pairs and the closing EGL_NONE, 15 words in all. Surface type 5 is EGL_PBUFFER_BIT (1)
// plus EGL_WINDOW_BIT (4).
const List kExample = {EGL_RED_SIZE,   8,  EGL_GREEN_SIZE,   8, EGL_BLUE_SIZE,       8, EGL_ALPHA_SIZE, 8,
                       EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, 5, EGL_RENDERABLE_TYPE, 4, EGL_NONE};

TEST_F(ConfigMatchTest, ExampleListWalksEveryFallbackThenThrows)
{
    m_fake.firstResult = EGL_FALSE;
    m_fake.firstError = EGL_BAD_ATTRIBUTE;
    std::string out;
    const char* thrown = nullptr;
    try {
        Match(7, kExample, &out);
    } catch (const char* text) {
        thrown = text;
    }
    ASSERT_NE(thrown, nullptr);
    EXPECT_STREQ(thrown, "Impossible to create a proper EGL Context");

    const List recorded(kExample.begin(), kExample.end() - 1);
    // The rebuilt list has an order of its own, with renderable type first and surface type last.
    // Each further attempt loosens one more pair, going from the back, and keeps the earlier
    // changes: surface type 5 becomes 4, then alpha, red, green and blue go from 8 to 1.
    // Renderable type and depth stay as recorded. The bare list comes last and takes over the
    // recorded surface type 5.
    std::vector<List> expected = {
        recorded,
        {EGL_RENDERABLE_TYPE, 4, EGL_DEPTH_SIZE, 24, EGL_BLUE_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 8,
         EGL_ALPHA_SIZE, 8, EGL_SURFACE_TYPE, 5},
        {EGL_RENDERABLE_TYPE, 4, EGL_DEPTH_SIZE, 24, EGL_BLUE_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 8,
         EGL_ALPHA_SIZE, 8, EGL_SURFACE_TYPE, 4},
        {EGL_RENDERABLE_TYPE, 4, EGL_DEPTH_SIZE, 24, EGL_BLUE_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 8,
         EGL_ALPHA_SIZE, 1, EGL_SURFACE_TYPE, 4},
        {EGL_RENDERABLE_TYPE, 4, EGL_DEPTH_SIZE, 24, EGL_BLUE_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 1,
         EGL_ALPHA_SIZE, 1, EGL_SURFACE_TYPE, 4},
        {EGL_RENDERABLE_TYPE, 4, EGL_DEPTH_SIZE, 24, EGL_BLUE_SIZE, 8, EGL_GREEN_SIZE, 1, EGL_RED_SIZE, 1,
         EGL_ALPHA_SIZE, 1, EGL_SURFACE_TYPE, 4},
        {EGL_RENDERABLE_TYPE, 4, EGL_DEPTH_SIZE, 24, EGL_BLUE_SIZE, 1, EGL_GREEN_SIZE, 1, EGL_RED_SIZE, 1,
         EGL_ALPHA_SIZE, 1, EGL_SURFACE_TYPE, 4},
        {EGL_SURFACE_TYPE, 5, EGL_RENDERABLE_TYPE, 4, EGL_BUFFER_SIZE, 24},
    };
    EXPECT_EQ(m_fake.chooseLists, expected);
    EXPECT_EQ(m_fake.getConfigsCalls, 1);
    EXPECT_EQ(m_fake.attribCalls, 0);
    // The whole text is compared, spelling and blank lines included. 0x3004 is the
    // EGL_BAD_ATTRIBUTE set as firstError, and return value 0 is EGL_FALSE.
    EXPECT_EQ(out,
              "GANDOLEX(M) Original EGLConfig is not valid (7), attempting to find a similar valid config. "
              "Error: 0x3004 Return value=0 Comfigs found=0\n"
              "GANDOLEX(M) Could not determine equivalent EGLConfig: Using bare config\n\n"
              "GANDOLEX(M) Bare config not valid, getting any available configs...\n\n"
              "GANDOLEX(M) Could not find any valid EGLConfigs. Please try a different playback platform.\n\n");

    // Nothing was cached: the next request asks the host again.
    m_fake.configsSucceed = true;
    EXPECT_EQ(Match(7, kExample, &out), (EGLConfig)(uintptr_t)0x9000);
    // Eight lists from the request that threw plus the same eight again; the script is still
    // empty, so the config comes from eglGetConfigs.
    EXPECT_EQ(m_fake.chooseLists.size(), 16u);
}

TEST_F(ConfigMatchTest, RelaxedMatchIsDumpedAndCachedForEveryLaterList)
{
    // Calls 0 to 3 are the recorded list, the rebuilt list, surface type 4 and then alpha size 1,
    // which is the one that succeeds.
    m_fake.chooseScript = {false, false, false, true};  // the third rebuilt attempt
    std::string out;
    EGLConfig config = Match(0x80000001u, kExample, &out);
    EXPECT_EQ(config, ConfigFor(3));
    // The recorded config is printed as a signed 32-bit number: 0x80000001 is 2147483649, less
    // 4294967296 gives -2147483647.
    EXPECT_EQ(out.find("GANDOLEX(M) Original EGLConfig is not valid (-2147483647), "), 0u) << out;
    // Host handles are printed in decimal, here 0x5003 as 20483.
    const std::string number = std::to_string((long long)(uintptr_t)ConfigFor(3));
    size_t found = out.find("GANDOLEX(M) \n Valid config found. Using config: " + number + "\n");
    size_t dumped = out.find("GANDOLEX(M) \n Final Config: " + number + "\n");
    EXPECT_NE(found, std::string::npos);
    EXPECT_NE(dumped, std::string::npos);
    EXPECT_LT(found, dumped);
    // One query for each number from 0x3020 to 0x3042, 35 in all, so the config was dumped once.
    EXPECT_EQ(m_fake.attribCalls, 0x3042 - 0x3020 + 1);
    EXPECT_EQ(out.find("bare config"), std::string::npos);

    // Later requests for the recorded config cost no host call, whatever list comes.
    const size_t calls = m_fake.chooseLists.size();
    // The list plays no part in the cache lookup. Even the empty list of the next request gets the
    // cached config, so the lookup must come before the check for an empty list.
    EXPECT_EQ(Match(0x80000001u, {EGL_RED_SIZE, 5, EGL_NONE}, &out), config);
    EXPECT_EQ(Match(0x80000001u, {}, &out), config);
    EXPECT_EQ(out, "");
    EXPECT_EQ(m_fake.chooseLists.size(), calls);

    // Clearing the display's objects keeps the cache; forgetting the display drops it.
    m_maps.AddDisplay(0x77, m_display, (EGLNativeDisplayType)0);
    // This call takes the host display while ForgetDisplay takes the recorded one, 0x77;
    // AddDisplay has to tie the two together first.
    m_maps.ClearDisplayObjects(m_display);
    EXPECT_EQ(Match(0x80000001u, kExample, &out), config);
    EXPECT_EQ(m_fake.chooseLists.size(), calls);
    m_maps.ForgetDisplay(0x77);
    // Four calls are logged by now, so five true entries make the next one, index 4, succeed with
    // the recorded list.
    m_fake.chooseScript.assign(m_fake.chooseLists.size() + 1, true);
    EXPECT_EQ(Match(0x80000001u, kExample, &out), ConfigFor(calls));
    EXPECT_EQ(out, "");  // found as recorded: nothing printed
}

TEST_F(ConfigMatchTest, EmptyListsGiveZeroWithoutAHostCall)
{
    // Read from its start, the first key is the terminator. Read from onlyNone + 2, it is a valid
    // pair that the counts 0 and 1 cut short.
    const EGLint onlyNone[] = {EGL_NONE, 1, EGL_RED_SIZE, 8};
    std::string out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_maps.MatchConfig(m_display, 3, nullptr, 4), nullptr);
    EXPECT_EQ(m_maps.MatchConfig(m_display, 3, onlyNone, 4), nullptr);
    EXPECT_EQ(m_maps.MatchConfig(m_display, 3, onlyNone + 2, 0), nullptr);  // count 0
    EXPECT_EQ(m_maps.MatchConfig(m_display, 3, onlyNone + 2, 1), nullptr);  // a key without its value
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(m_fake.chooseLists.empty());

    // Nothing was cached.
    m_fake.chooseScript = {true};
    // A cached 0 would come back without a host call; ConfigFor(0) shows that the host was asked.
    // The count of 2 also ends a list that has no EGL_NONE.
    EXPECT_EQ(Match(3, {EGL_RED_SIZE, 8}, &out, 2), ConfigFor(0));
}

TEST_F(ConfigMatchTest, BareOrAnyConfigIsNeitherAnnouncedNorDumped)
{
    // In the first pass the bare list finds a config; in the second it misses too and
    // eglGetConfigs supplies one.
    for (bool bareFound : {true, false}) {
        SCOPED_TRACE(bareFound);
        // g_fake points at m_fake itself, so this assignment resets the script and the counters
        // without setting the pointer again.
        m_fake = SFakeEgl();
        // The list below allows one rebuilt attempt and no relaxed one, so the third choose call
        // is the bare list.
        m_fake.chooseScript = {false, false, bareFound};
        m_fake.configsSucceed = true;
        std::string out;
        // Different recorded configs, 21 and 22, keep anything cached in the first pass from
        // answering the second.
        EGLConfig config = Match(bareFound ? 21 : 22, {EGL_RENDERABLE_TYPE, 4, EGL_RED_SIZE, 8, EGL_NONE}, &out);
        EXPECT_EQ(config, bareFound ? ConfigFor(2) : (EGLConfig)(uintptr_t)0x9000);
        EXPECT_EQ(m_fake.getConfigsCalls, bareFound ? 0 : 1);
        EXPECT_EQ(out.find("Valid config found"), std::string::npos);
        EXPECT_EQ(out.find("Final Config"), std::string::npos);
        EXPECT_EQ(m_fake.attribCalls, 0);
        EXPECT_NE(out.find("Using bare config"), std::string::npos);
    }
}

// One recorded list and the exact sequence of lists that it must lead to when the host accepts
// none of them.
struct SRebuildCase
{
    const char* name;
    List recorded;
    std::vector<List> lists;  // every list the host is asked with, up to the bare one
    u32 count;                // words handed over; 0 = the whole list
};

TEST_F(ConfigMatchTest, RebuiltListsRelaxationsAndBareLists)
{
    // In these cases the changes start at the last pair and stop early: a list with a renderable
    // type keeps its first two pairs, one without keeps its first. A pair is lowered (surface type
    // 5 to 4, sample buffers to 0) or cut off, and surface type 3 is sent again unchanged. The
    // bare list uses surface type 5 if that was recorded and 4 for 3 or none. It names a
    // renderable type just when a non-zero one was recorded, with 0x40 and 5 turned into 4 and 2
    // kept.
    const SRebuildCase cases[] = {
        {"renderable above 4 becomes 4",
         {EGL_RENDERABLE_TYPE, 0x40, EGL_RED_SIZE, 8, EGL_NONE},
         {{EGL_RENDERABLE_TYPE, 0x40, EGL_RED_SIZE, 8},
          {EGL_RENDERABLE_TYPE, 4, EGL_RED_SIZE, 8},
          {EGL_SURFACE_TYPE, 4, EGL_RENDERABLE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
        {"renderable alone makes no relaxed attempt",
         {EGL_RENDERABLE_TYPE, 5, EGL_NONE},
         {{EGL_RENDERABLE_TYPE, 5}, {EGL_SURFACE_TYPE, 4, EGL_RENDERABLE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
        {"renderable 0 is left out; every pair is relaxed",
         {EGL_RENDERABLE_TYPE, 0, EGL_SURFACE_TYPE, 5, EGL_RED_SIZE, 8, EGL_NONE},
         {{EGL_RENDERABLE_TYPE, 0, EGL_SURFACE_TYPE, 5, EGL_RED_SIZE, 8},
          {EGL_RED_SIZE, 8, EGL_SURFACE_TYPE, 5},
          {EGL_RED_SIZE, 8, EGL_SURFACE_TYPE, 4},
          {EGL_SURFACE_TYPE, 5, EGL_BUFFER_SIZE, 24}},
         0},
        {"an attribute given twice keeps its last value",
         {EGL_DEPTH_SIZE, 16, EGL_SURFACE_TYPE, 3, EGL_DEPTH_SIZE, 24, EGL_NONE},
         {{EGL_DEPTH_SIZE, 16, EGL_SURFACE_TYPE, 3, EGL_DEPTH_SIZE, 24},
          {EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, 3},
          {EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, 3},
          {EGL_SURFACE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
        {"other attributes end the list when relaxed",
         {EGL_RENDERABLE_TYPE, 4, EGL_CONFIG_CAVEAT, EGL_NONE, EGL_LEVEL, 0, EGL_NONE},
         {{EGL_RENDERABLE_TYPE, 4, EGL_CONFIG_CAVEAT, EGL_NONE, EGL_LEVEL, 0},
          {EGL_RENDERABLE_TYPE, 4, EGL_LEVEL, 0, EGL_CONFIG_CAVEAT, EGL_NONE},
          {EGL_RENDERABLE_TYPE, 4, EGL_LEVEL, 0},
          {EGL_SURFACE_TYPE, 4, EGL_RENDERABLE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
        {"alpha mask with renderable 2 ends the list, sample buffers become 0",
         {EGL_RENDERABLE_TYPE, 2, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4, EGL_SAMPLE_BUFFERS, 1, EGL_NONE},
         {{EGL_RENDERABLE_TYPE, 2, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4, EGL_SAMPLE_BUFFERS, 1},
          {EGL_RENDERABLE_TYPE, 2, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4, EGL_SAMPLE_BUFFERS, 1},
          {EGL_RENDERABLE_TYPE, 2, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4, EGL_SAMPLE_BUFFERS, 0},
          {EGL_RENDERABLE_TYPE, 2, EGL_ALPHA_SIZE, 8},
          {EGL_SURFACE_TYPE, 4, EGL_RENDERABLE_TYPE, 2, EGL_BUFFER_SIZE, 24}},
         0},
        {"alpha mask with another renderable becomes 0",
         {EGL_RENDERABLE_TYPE, 4, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4, EGL_NONE},
         {{EGL_RENDERABLE_TYPE, 4, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4},
          {EGL_RENDERABLE_TYPE, 4, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 4},
          {EGL_RENDERABLE_TYPE, 4, EGL_ALPHA_SIZE, 8, EGL_ALPHA_MASK_SIZE, 0},
          {EGL_SURFACE_TYPE, 4, EGL_RENDERABLE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
        {"a recorded config ID is never sent; unmatched attributes are dropped",
         {EGL_CONFIG_ID, 3, EGL_NATIVE_VISUAL_ID, 5, 0x3030, 1, 0x4000, 1, EGL_RED_SIZE, 8, EGL_NONE},
         {{EGL_NATIVE_VISUAL_ID, 5, 0x3030, 1, 0x4000, 1, EGL_RED_SIZE, 8},
          {EGL_RED_SIZE, 8},
          {EGL_SURFACE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
        {"an unterminated list stops at its count",
         {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE},
         {{EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8},
          {EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 8},
          {EGL_GREEN_SIZE, 8, EGL_RED_SIZE, 1},
          {EGL_SURFACE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         5},
        {"EGL_NONE as a value does not end the list",
         {EGL_TRANSPARENT_TYPE, EGL_NONE, EGL_RED_SIZE, 8, EGL_NONE, 99, EGL_GREEN_SIZE, 8},
         {{EGL_TRANSPARENT_TYPE, EGL_NONE, EGL_RED_SIZE, 8},
          {EGL_RED_SIZE, 8, EGL_TRANSPARENT_TYPE, EGL_NONE},
          {EGL_RED_SIZE, 8},
          {EGL_SURFACE_TYPE, 4, EGL_BUFFER_SIZE, 24}},
         0},
    };
    // Raised before each case, so the first uses 101. The cases share one map and one display, and
    // a repeated number could be answered from the cache.
    u64 recorded = 100;
    for (const SRebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_fake = SFakeEgl();
        // Lets the walk end with a config once all the lists have missed, so that Match does not
        // throw.
        m_fake.configsSucceed = true;
        std::string out;
        Match(++recorded, c.recorded, &out, c.count ? c.count : (u32)c.recorded.size());
        EXPECT_EQ(m_fake.chooseLists, c.lists);
    }
}

TEST_F(ConfigMatchTest, DumpConfigPrintsEveryAttribute)
{
    // Values picked to reach the different ways of printing: plain numbers, named values, bit
    // masks and values without a name. 7 is neither EGL_TRUE nor EGL_FALSE, and -1 is
    // EGL_DONT_CARE.
    m_fake.attribs = {
        {EGL_BUFFER_SIZE, 32},          {EGL_ALPHA_SIZE, 8},           {EGL_BLUE_SIZE, 8},
        {EGL_GREEN_SIZE, 8},            {EGL_RED_SIZE, 8},             {EGL_DEPTH_SIZE, 24},
        {EGL_STENCIL_SIZE, 8},          {EGL_CONFIG_CAVEAT, EGL_SLOW_CONFIG}, {EGL_CONFIG_ID, 17},
        {EGL_LEVEL, 0},                 {EGL_MAX_PBUFFER_HEIGHT, 4096}, {EGL_MAX_PBUFFER_PIXELS, 16777216},
        {EGL_MAX_PBUFFER_WIDTH, 4096},  {EGL_NATIVE_RENDERABLE, 7},    {EGL_NATIVE_VISUAL_ID, 33},
        {EGL_NATIVE_VISUAL_TYPE, EGL_DONT_CARE}, {EGL_SAMPLES, 4},     {EGL_SAMPLE_BUFFERS, 1},
        {EGL_SURFACE_TYPE, 0x405},      {EGL_TRANSPARENT_TYPE, 0x1234}, {EGL_TRANSPARENT_BLUE_VALUE, -1},
        {EGL_TRANSPARENT_GREEN_VALUE, 3}, {EGL_TRANSPARENT_RED_VALUE, 0}, {EGL_BIND_TO_TEXTURE_RGB, 0},
        {EGL_BIND_TO_TEXTURE_RGBA, 1},  {EGL_MIN_SWAP_INTERVAL, 0},    {EGL_MAX_SWAP_INTERVAL, 1},
        {EGL_LUMINANCE_SIZE, 0},        {EGL_ALPHA_MASK_SIZE, 0},      {EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER},
        {EGL_RENDERABLE_TYPE, 0x4D},    {EGL_CONFORMANT, 0x5},
    };
    testing::internal::CaptureStdout();
    // Wider than 32 bits, so a handle cut to its low half would print another number.
    m_maps.DumpConfig((EGLConfig)(uintptr_t)0x7654321012ull, m_display);
    std::string out = testing::internal::GetCapturedStdout();

    // Each entry is one message, and a lone line break closes an attribute, so the order and the
    // split into messages are checked too. Masks print one message per known bit: 0x405 is 0x400 +
    // 4 + 1 and gives three names, while 0x4D is 0x40 + 8 + 4 + 1 and also gives three, as 0x40
    // prints nothing.
    const char* const lines[] = {
        "\n Final Config: 508218707986",
        "EGL_BUFFER_SIZE=32", "\n", "EGL_ALPHA_SIZE=8", "\n", "EGL_BLUE_SIZE=8", "\n", "EGL_GREEN_SIZE=8", "\n",
        "EGL_RED_SIZE=8", "\n", "EGL_DEPTH_SIZE=24", "\n", "EGL_STENCIL_SIZE=8", "\n",
        "EGL_CONFIG_CAVEAT=", "EGL_SLOW_CONFIG", "\n", "EGL_CONFIG_ID=17", "\n", "EGL_LEVEL=0", "\n",
        "EGL_MAX_PBUFFER_HEIGHT=4096", "\n", "EGL_MAX_PBUFFER_PIXELS=16777216", "\n",
        "EGL_MAX_PBUFFER_WIDTH=4096", "\n", "EGL_NATIVE_RENDERABLE=", "7 (Undefined)", "\n",
        "EGL_NATIVE_VISUAL_ID=33", "\n", "EGL_NATIVE_VISUAL_TYPE=", "EGL_DONT_CARE", "\n",
        // 0x3030 prints nothing
        "EGL_SAMPLES=4", "\n", "EGL_SAMPLE_BUFFERS=1", "\n",
        "EGL_SURFACE_TYPE=", "EGL_PBUFFER_BIT ", "EGL_WINDOW_BIT ", "EGL_SWAP_BEHAVIOR_PRESERVED_BIT ", "\n",
        "EGL_TRANSPARENT_TYPE=", "4660 (Undefined)", "\n",
        "EGL_TRANSPARENT_BLUE_VALUE=", "EGL_DONT_CARE", "\n", "EGL_TRANSPARENT_GREEN_VALUE=", "3", "\n",
        "EGL_TRANSPARENT_RED_VALUE=", "0", "\n",
        // EGL_NONE prints nothing
        "EGL_BIND_TO_TEXTURE_RGB=", "EGL_FALSE", "\n", "EGL_BIND_TO_TEXTURE_RGBA=", "EGL_TRUE", "\n",
        "EGL_MIN_SWAP_INTERVAL=0", "\n", "EGL_MAX_SWAP_INTERVAL=1", "\n", "EGL_LUMINANCE_SIZE=0", "\n",
        "EGL_ALPHA_MASK_SIZE=0", "\n", "EGL_COLOR_BUFFER_TYPE=", "EGL_RGB_BUFFER", "\n",
        "EGL_RENDERABLE_TYPE=", "EGL_OPENGL_ES_BIT ", "EGL_OPENGL_ES2_BIT ", "EGL_OPENGL_BIT ", "\n",
        // EGL_MATCH_NATIVE_PIXMAP prints nothing
        "EGL_CONFORMANT=", "EGL_OPENGL_ES_BIT ", "EGL_OPENGL_ES2_BIT ", "\n",
        "\n",
    };
    std::string expected;
    // Every message carries its own prefix and line end, even one that is just a line break.
    for (const char* line : lines)
        expected += std::string("GANDOLEX(M) ") + line + "\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
