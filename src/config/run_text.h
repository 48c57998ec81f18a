// Every user-visible status and message text that the launcher shows by
// number comes from the run text table; the wording lives in the data file.
#pragma once

// The text of run text `number`. Before the run text table is loaded (and in
// tests that load none) it reads "RT-" and the number as eight digits, the
// same form a missing row takes. The result stays valid until the next call.
const char* GetRunText(int number);
