#pragma once

// Entry points of an emulation layer that the ES1 and ES2 host tables look up
// optionally and never call (GLenum, GLint and GLfloat spelled out, so that
// either API's headers may come first).
typedef void (*PFNMOLTRYTOGGLEWIREFRAMEPROC)(void);
typedef void (*PFNMOLTRYGETTEXIMAGEPROC)(unsigned int target, int level, unsigned int format, unsigned int type,
                                         void* pixels);
typedef void (*PFNMOLTRYGETTEXLEVELPARAMETERIVPROC)(unsigned int target, int level, unsigned int pname,
                                                    int* params);
typedef void (*PFNMOLTRYGETTEXLEVELPARAMETERFVPROC)(unsigned int target, int level, unsigned int pname,
                                                    float* params);

// The four members, named like the symbols.
#define GX_EMULATION_ENTRY_MEMBERS                                 \
    PFNMOLTRYTOGGLEWIREFRAMEPROC Moltry_ToggleWireframe;           \
    PFNMOLTRYGETTEXIMAGEPROC Moltry_GetTexImage;                   \
    PFNMOLTRYGETTEXLEVELPARAMETERIVPROC Moltry_GetTexLevelParameteriv; \
    PFNMOLTRYGETTEXLEVELPARAMETERFVPROC Moltry_GetTexLevelParameterfv;
