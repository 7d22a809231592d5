// The lobby browser's one way out: the cookie jar saved, the sockets closed, exit code 3.
#pragma once

[[noreturn]] void brw_Exit();
