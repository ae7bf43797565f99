// The HTTP built-ins: scripts' side of the HTTP requests (Files/IO/IO_Http.h).
//
// Each answers the id of the request it makes, whose result comes later as
// the HTTP event (other event 62), or -1 when it makes none. Only addresses
// that begin with "http://" or "https://" are fetched. Arguments of the
// wrong kind make no request.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// http_get(url): a GET; the event's "result" is the body as a text.
void F_HttpGet(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// http_get_file(url, file name): a GET whose body is written to the file
/// in the save area; the event's "result" is the file's path.
void F_HttpGetFile(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// http_post_string(url, text): a form-encoded POST of the text.
void F_HttpPostString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// http_request(url, method, header map, body): any method with the map's
/// entries as header lines. The body is a text, or a buffer id: a buffer
/// whose position is not 0 is sent (as many bytes as the map's
/// "Content-Length" says, else up to its first zero byte, never past its
/// end); a buffer at position 0 receives the response instead.
void F_HttpRequest(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
