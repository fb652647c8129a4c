"""Clients of the tests' IMAP and CardDAV servers, independent of the program, for the tests to look at the servers.

    desktop_servers.py imap PORT CA list                       every folder and message, as JSON (see below)
    desktop_servers.py imap PORT CA create FOLDER              makes a folder
    desktop_servers.py imap PORT CA append FOLDER FLAGS FILE   puts FILE into FOLDER (made if missing) with FLAGS,
                                                               space-separated IMAP flags such as "\\Seen \\Flagged"
    desktop_servers.py imap PORT CA delete FOLDER MESSAGE-ID   removes the messages of FOLDER with this Message-ID
                                                               and prints how many
    desktop_servers.py carddav URL CA put NAME FILE            stores FILE in the address book as NAME
    desktop_servers.py carddav URL CA list                     every contact of the address book, as JSON

The IMAP client logs on as "list" / "secret" over TLS from the start, trusting only CA. "list" prints
{"folders": [name, ...], "messages": [{"folder", "uid", "flags", "message_id", "subject"}, ...]}, the folders with "/"
between levels. The CardDAV client reads the address book with its own vCard reader and prints
[{"href", "uid", "name", "emails"}, ...].
"""

import base64
import email
import email.header
import imaplib
import json
import re
import ssl
import sys
import urllib.request
import xml.etree.ElementTree as ElementTree

USER, PASSWORD = "list", "secret"


def imap_connect(port, ca):
    context = ssl.create_default_context(cafile=ca)
    client = imaplib.IMAP4_SSL("127.0.0.1", port, ssl_context=context)
    client.login(USER, PASSWORD)
    return client


def quoted(name):
    return '"' + name.replace("\\", "\\\\").replace('"', '\\"') + '"'


def decoded(value):
    if value is None:
        return ""
    return str(email.header.make_header(email.header.decode_header(value)))


def imap_list(client):
    folders = []
    list_line = re.compile(rb'\((?P<flags>[^)]*)\) (?P<separator>"[^"]*"|NIL) (?P<name>.+)$')
    status, lines = client.list()
    for line in lines or []:
        match = list_line.match(line)
        if not match:
            continue
        name = match.group("name").decode()
        if name.startswith('"'):
            name = name[1:-1].replace('\\"', '"').replace("\\\\", "\\")
        if b"\\Noselect" not in match.group("flags"):
            folders.append(name)
    folders.sort()
    messages = []
    for folder in folders:
        status, _ = client.select(quoted(folder), readonly=True)
        if status != "OK":
            continue
        status, data = client.uid("FETCH", "1:*", "(UID FLAGS BODY.PEEK[HEADER.FIELDS (MESSAGE-ID SUBJECT)])")
        for item in data or []:
            if not isinstance(item, tuple):
                continue
            head = item[0].decode()
            uid = re.search(r"UID (\d+)", head)
            flags = re.search(r"FLAGS \(([^)]*)\)", head)
            header = email.message_from_bytes(item[1])
            messages.append({"folder": folder, "uid": int(uid.group(1)) if uid else 0,
                             "flags": sorted(flags.group(1).split()) if flags else [],
                             "message_id": (header["Message-ID"] or "").strip(),
                             "subject": decoded(header["Subject"])})
        client.close()
    return {"folders": folders, "messages": messages}


def imap(port, ca, command, arguments):
    client = imap_connect(port, ca)
    try:
        if command == "list":
            print(json.dumps(imap_list(client)))
        elif command == "create":
            status, answer = client.create(quoted(arguments[0]))
            if status != "OK":
                sys.exit("CREATE: %s" % answer)
        elif command == "append":
            folder, flags, path = arguments
            if client.select(quoted(folder))[0] != "OK":
                client.create(quoted(folder))
            with open(path, "rb") as file:
                message = file.read()
            status, answer = client.append(quoted(folder), "(%s)" % flags if flags else None, None, message)
            if status != "OK":
                sys.exit("APPEND: %s" % answer)
        elif command == "delete":
            folder, message_id = arguments
            if client.select(quoted(folder))[0] != "OK":
                sys.exit("no folder " + folder)
            status, data = client.uid("SEARCH", None, "HEADER", "Message-ID", quoted(message_id))
            uids = data[0].split() if status == "OK" and data and data[0] else []
            if uids:
                client.uid("STORE", b",".join(uids), "+FLAGS.SILENT", "(\\Deleted)")
                client.expunge()
            print(len(uids))
        else:
            sys.exit("unknown command " + command)
    finally:
        client.logout()


def carddav_request(url, ca, method, body=None, headers=None):
    request = urllib.request.Request(url, data=body, method=method, headers=headers or {})
    token = base64.b64encode(("%s:%s" % (USER, PASSWORD)).encode()).decode()
    request.add_header("Authorization", "Basic " + token)
    context = ssl.create_default_context(cafile=ca)
    with urllib.request.urlopen(request, context=context) as answer:
        return answer.read()


def carddav(url, ca, command, arguments):
    import vobject

    if command == "put":
        name, path = arguments
        with open(path, "rb") as file:
            carddav_request(url + name, ca, "PUT", file.read(), {"Content-Type": "text/vcard; charset=utf-8"})
    elif command == "list":
        query = (b'<?xml version="1.0" encoding="utf-8"?>'
                 b'<C:addressbook-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">'
                 b'<D:prop><D:getetag/><C:address-data/></D:prop></C:addressbook-query>')
        answer = carddav_request(url, ca, "REPORT", query, {"Depth": "1", "Content-Type": "application/xml"})
        namespaces = {"D": "DAV:", "C": "urn:ietf:params:xml:ns:carddav"}
        contacts = []
        for response in ElementTree.fromstring(answer).findall("D:response", namespaces):
            data = response.find(".//C:address-data", namespaces)
            if data is None or not data.text:
                continue
            card = vobject.readOne(data.text)
            contacts.append({"href": response.findtext("D:href", "", namespaces),
                             "uid": card.uid.value if hasattr(card, "uid") else "",
                             "name": card.fn.value if hasattr(card, "fn") else "",
                             "emails": [line.value for line in card.contents.get("email", [])],
                             "members": [line.value for line in card.contents.get("member", [])]})
        contacts.sort(key=lambda contact: contact["href"])
        print(json.dumps(contacts))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "imap":
        imap(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:])
    elif kind == "carddav":
        carddav(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        sys.exit("unknown kind " + kind)
