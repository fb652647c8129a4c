#include "sending/amazon_attachments.h"

#include "foundation/mail_records.h"
#include "foundation/prompts.h"

#include <QFileInfo>
#include <QSet>

namespace {

/// The types that the service refuses to carry.
const QSet<QString>& RefusedExtensions()
{
    static const QSet<QString> refused = {
        "ade",  "adp",    "app",     "asp",     "bas",    "bat", "cer", "chm", "cmd",      "com",    "cpl", "crt",
        "csh",  "der",    "exe",     "fxp",     "gadget", "hlp", "hta", "inf", "ins",      "isp",    "its", "js",
        "jse",  "ksh",    "lib",     "lnk",     "mad",    "maf", "mag", "mam", "maq",      "mar",    "mas", "mat",
        "mau",  "mav",    "maw",     "mda",     "mdb",    "mde", "mdt", "mdw", "mdz",      "msc",    "msh", "msh1",
        "msh2", "mshxml", "msh1xml", "msh2xml", "msi",    "msp", "mst", "ops", "pcd",      "pif",    "plg", "prf",
        "prg",  "reg",    "scf",     "scr",     "sct",    "shb", "shs", "sys", "ps1",      "ps1xml", "ps2", "ps2xml",
        "psc1", "psc2",   "tmp",     "url",     "vb",     "vbe", "vbs", "vps", "vsmacros", "vss",    "vst", "vsw",
        "vxd",  "ws",     "wsc",     "wsf",     "wsh",    "xnk"};
    return refused;
}

}  // namespace

bool IsSesAttachmentType(const QString& fileName, bool explain)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (!RefusedExtensions().contains(extension))
        return true;
    if (explain && !fileName.isEmpty())
        ShowError(QString("The file, %1, cannot be attached to your message because it is not an Amazon SES supported "
                          "file type.\r\n\r\nAmazon SES refuses files of the type \".%2\". Compress the file into a "
                          "\".zip\" archive and attach the archive instead.")
                      .arg(QFileInfo(fileName).fileName(), extension));
    return false;
}

bool SendsThroughAmazon(int sendingMethod)
{
    return sendingMethod == int(SendingMethod::AmazonSes) || sendingMethod == int(SendingMethod::AmazonSmtp);
}
