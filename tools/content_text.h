// The text sources of the demo installation, embedded in the builder.
#pragma once

// The source text of tools/text/NAME (such as "appstr.txt"), or null.
const char* content_TextSource(const char* name);
