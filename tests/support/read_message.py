"""Reads a message file with Python's e-mail package and prints what it found as JSON: the decoded headers, the
tree of content types, and each leaf part with its decoded name, content ID and content (text, or base64 of bytes).
"""

import base64
import email
import email.policy
import json
import sys


def tree(part):
    if part.is_multipart():
        return "%s(%s)" % (part.get_content_type(), ",".join(tree(child) for child in part.iter_parts()))
    return part.get_content_type()


def leaf(part):
    content = part.get_content()
    found = {
        "type": part.get_content_type(),
        "disposition": part.get_content_disposition() or "",
        "filename": part.get_filename() or "",
        "cid": part.get("Content-ID", ""),
        "charset": part.get_content_charset() or "",
        "encoding": part.get("Content-Transfer-Encoding", ""),
    }
    if isinstance(content, str):
        found["text"] = content
    else:
        found["base64"] = base64.b64encode(content if isinstance(content, bytes) else content.as_bytes()).decode()
    return found


with open(sys.argv[1], "rb") as file:
    message = email.message_from_binary_file(file, policy=email.policy.default)
print(json.dumps({
    "defects": [type(defect).__name__ for part in message.walk() for defect in part.defects],
    "subject": str(message["Subject"] or ""),
    "from": str(message["From"] or ""),
    "to": str(message["To"] or ""),
    "cc": str(message["Cc"] or ""),
    "tree": tree(message),
    "parts": [leaf(part) for part in message.walk() if not part.is_multipart()],
}, ensure_ascii=False))
