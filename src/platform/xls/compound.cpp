// glib's headers before any of Qt's: Qt's keyword macros must not meet glib's names.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/xls/compound.h"

#include <QFile>

#include <memory>
#include <mutex>

namespace kovantu::xls {

namespace {

// Both public functions call this before touching libgsf; call_once keeps concurrent first calls
// from initialising it twice.
void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

struct Unref {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
// Owns one GObject reference, so early returns release what was opened. Locals are released in
// reverse order, the container before the file under it.
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

// Takes over the error and frees it, so the text is copied first and the caller must not use the
// pointer again. Null gives an empty text.
QString takeError(GError *e)
{
    const QString text = e ? QString::fromUtf8(e->message) : QString();
    if (e)
        g_error_free(e);
    return text;
}

// Walks the tree depth first and keeps the order of the children. On failure the entries already
// read stay in the list, and the innermost call has set the message.
bool readEntries(GsfInfile *dir, std::vector<CompoundEntry> *out, QString *error)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        Ref<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child) {
            *error = QStringLiteral("복합 파일의 항목을 읽을 수 없습니다.");
            return false;
        }
        CompoundEntry e;
        e.name = QString::fromUtf8(gsf_infile_name_by_index(dir, i));
        // A stream can also be of the infile type, so the type alone does not decide: libgsf
        // returns -1 for one that cannot have children. An empty storage returns 0 and stays a
        // storage.
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
            e.storage = true;
            if (!readEntries(GSF_INFILE(child.get()), &e.children, error))
                return false;
        } else {
            const gsf_off_t size = gsf_input_size(child.get());
            e.data.resize(qsizetype(size));
            // An empty stream is kept as an entry with no data and is not read.
            if (size > 0 && !gsf_input_read(child.get(), size_t(size), reinterpret_cast<guint8 *>(e.data.data()))) {
                *error = QStringLiteral("복합 파일의 \"%1\" 스트림을 읽을 수 없습니다.").arg(e.name);
                return false;
            }
        }
        out->push_back(std::move(e));
    }
    return true;
}

bool writeEntries(GsfOutfile *dir, const std::vector<CompoundEntry> &entries)
{
    for (const CompoundEntry &e : entries) {
        Ref<GsfOutput> child(gsf_outfile_new_child(dir, e.name.toUtf8().constData(), e.storage));
        if (!child)
            return false;
        // A storage recurses into its children; an empty stream is still created, only nothing is
        // written to it.
        bool ok = e.storage ? writeEntries(GSF_OUTFILE(child.get()), e.children)
                            : e.data.isEmpty()
                                  || gsf_output_write(child.get(), size_t(e.data.size()),
                                                      reinterpret_cast<const guint8 *>(e.data.constData()));
        // The close comes first in the condition so that the child is closed even when writing
        // failed.
        ok = gsf_output_close(child.get()) && ok;
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool readCompound(const QString &path, std::vector<CompoundEntry> *root, QString *error)
{
    // error must not be null here, unlike in writeIntoFirstSheet.
    initOnce();
    GError *e = nullptr;
    Ref<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &e));
    if (!input) {
        *error = takeError(e);
        return false;
    }
    Ref<GsfInfile> ole(gsf_infile_msole_new(input.get(), &e));
    if (!ole) {
        *error = takeError(e);
        // The library may fail without leaving a message, and the caller still needs a reason.
        if (error->isEmpty())
            *error = QStringLiteral("엑셀 97-2003 통합문서가 아닙니다.");
        return false;
    }
    // Cleared only once the container has opened, so an earlier failure leaves the caller's list
    // as it was.
    root->clear();
    return readEntries(ole.get(), root, error);
}

bool writeCompound(const QString &path, const std::vector<CompoundEntry> &root, QString *error)
{
    initOnce();
    GError *e = nullptr;
    Ref<GsfOutput> output(gsf_output_stdio_new(QFile::encodeName(path).constData(), &e));
    if (!output) {
        *error = takeError(e);
        return false;
    }
    Ref<GsfOutfile> ole(gsf_outfile_msole_new(output.get()));
    bool ok = ole && writeEntries(ole.get(), root);
    // The container is closed before the file under it, since closing is what completes its
    // directory and allocation tables. It is closed after a failed write as well.
    if (ole)
        ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    // Closing the container may already have closed the file, so that is asked first.
    ok = (gsf_output_is_closed(output.get()) || gsf_output_close(output.get())) && ok;
    if (!ok) {
        const GError *why = gsf_output_error(output.get());
        *error = why ? QString::fromUtf8(why->message) : QStringLiteral("파일을 쓸 수 없습니다.");
    }
    return ok;
}

} // namespace kovantu::xls
