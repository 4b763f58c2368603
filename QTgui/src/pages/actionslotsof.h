// Expands the lines of orvexactions.def whose receiver the includer gave a macro
// ORVEX_ACTION_SLOT_<receiver>(id, slot) for; the other lines expand to nothing. Include it where
// those macros and the receiving classes are known; it undefines the macros afterwards.
// Not guarded: each include expands the table again.

#ifndef ORVEX_ACTION_SLOT_NoReceiver
#define ORVEX_ACTION_SLOT_NoReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_MainWindowReceiver
#define ORVEX_ACTION_SLOT_MainWindowReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_ThisPageReceiver
#define ORVEX_ACTION_SLOT_ThisPageReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_EditorPageReceiver
#define ORVEX_ACTION_SLOT_EditorPageReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_DataPageReceiver
#define ORVEX_ACTION_SLOT_DataPageReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_DebugPageReceiver
#define ORVEX_ACTION_SLOT_DebugPageReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_GfxPageReceiver
#define ORVEX_ACTION_SLOT_GfxPageReceiver(id, slot)
#endif
#ifndef ORVEX_ACTION_SLOT_HelpViewerReceiver
#define ORVEX_ACTION_SLOT_HelpViewerReceiver(id, slot)
#endif

#define ORVEX_ACTION(id, text, tip, keys, icon, receiver, slot, ...) ORVEX_ACTION_SLOT_##receiver(id, slot)
#include "pages/orvexactions.def"
#undef ORVEX_ACTION

#undef ORVEX_ACTION_SLOT_NoReceiver
#undef ORVEX_ACTION_SLOT_MainWindowReceiver
#undef ORVEX_ACTION_SLOT_ThisPageReceiver
#undef ORVEX_ACTION_SLOT_EditorPageReceiver
#undef ORVEX_ACTION_SLOT_DataPageReceiver
#undef ORVEX_ACTION_SLOT_DebugPageReceiver
#undef ORVEX_ACTION_SLOT_GfxPageReceiver
#undef ORVEX_ACTION_SLOT_HelpViewerReceiver
