// The evaluator: hooks that route the interpreter's errors to the running evaluator, the pool task
// and the nested event loop that keeps the GUI thread turning, and the result record.
// Not the watch list, which shows what it evaluates.
#include "execution/expressionevaluator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/orvex.h"
#include "execution/commandaction.h"
#include "preferences/preferencesdata.h"
#include "symbols/symboldata.h"

namespace {

constexpr int TEMP_WORKSPACE_NAME_LEN = 16; // random letters and digits: names never meet by chance
const QString RESULT_NAME = QStringLiteral("__unused_var__");

// The one receiver of the hooks in the process; cleared when its evaluator ends.
QMutex receiverLock;
ExpressionEvaluator* receiver = nullptr;
std::atomic<bool> evaluating{false};

void appendMessage(const char* text)
{
    QMutexLocker lock(&receiverLock);
    if (receiver && text) receiver->messages += QString::fromUtf8(text);
}

void appendError(const formatted_error* report)
{
    QMutexLocker lock(&receiverLock);
    if (receiver && report) receiver->errors.append(*report);
}

// The calling thread's hooks, replaced by the evaluator's for the life of the object.
struct ThreadHooks {
    OutputHook error = ORVEX_GetErrorOutputHook();
    FormattedErrorHook formatted = ORVEX_GetFmtErrorOutputHook();
    ThreadHooks() { ORVEX_SetErrorOutputHook(appendMessage); ORVEX_SetFmtErrorOutputHook(appendError); }
    ~ThreadHooks() { ORVEX_SetErrorOutputHook(error); ORVEX_SetFmtErrorOutputHook(formatted); }
};

constexpr int32_t FIRST_RESULT = 1; // result positions count from 1

// The record's block as the caller's own: taken when the record owns it, else copied.
double* takeBlock(ApiMatrix_s* m)
{
    if (m->freeable) {
        double* data = m->data;
        m->data = nullptr;
        return data;
    }
    const size_t n = size_t(m->rows) * size_t(m->cols);
    auto* copy = static_cast<double*>(ORVEX_Malloc(n * sizeof(double)));
    if (copy) std::copy(m->data, m->data + n, copy);
    return copy;
}

// A block the record owns: the string array's own block when the list gives it up, else a copy.
void* takeTextBlock(ApiStringArray_s* sa)
{
    if (sa->freeable) {
        void* data = sa->data;
        sa->data = nullptr;
        return data;
    }
    const size_t bytes = size_t(sa->size) * sizeof(double);
    void* copy = ORVEX_Malloc(bytes);
    if (copy) std::memcpy(copy, sa->data, bytes);
    return copy;
}

// One text in the string-array layout: the pair {offset 0, length with terminator}, then the bytes.
void* singleTextBlock(const ApiString_s* s)
{
    const uint64_t length = s->length > 0 ? uint64_t(s->length) : 1;
    auto* block = static_cast<char*>(ORVEX_Malloc(size_t(16 + length)));
    if (!block) return nullptr;
    const uint64_t offset = 0;
    std::memcpy(block, &offset, 8);
    std::memcpy(block + 8, &length, 8);
    if (s->data && s->length > 0) std::memcpy(block + 16, s->data, size_t(length));
    block[16 + length - 1] = '\0';
    return block;
}

// The first result as an owning record (scalars arrive as 1x1 matrices); null for a value
// that is neither real numbers nor text.
SymbolData* resultRecord(ArgList_s* list, WorkspaceHandle* workspace)
{
    const SymbolContext context{nullptr, workspace};
    switch (ORVEX_GetArgType(list, FIRST_RESULT)) {
    case SymMatrix: {
        ApiMatrix_s* m = ORVEX_GetArgMatrixAndClear(list, FIRST_RESULT);
        if (!m) return nullptr;
        const int64_t rows = m->rows, cols = m->cols;
        double* data = m->data && !m->complex && rows > 0 && cols > 0 ? takeBlock(m) : nullptr;
        ORVEX_ReleaseMatrix(m);
        return data ? SymbolData::fromArray(RESULT_NAME, data, rows, cols, SymMatrix, context) : nullptr;
    }
    case SymStringArray: {
        ApiStringArray_s* sa = ORVEX_GetArgStringArrayAndClear(list, FIRST_RESULT);
        if (!sa) return nullptr;
        const int64_t rows = sa->rows, cols = sa->cols;
        void* data = sa->data && rows > 0 && cols > 0 ? takeTextBlock(sa) : nullptr;
        ORVEX_ReleaseStringArray(sa);
        return data ? SymbolData::fromArray(RESULT_NAME, data, rows, cols, SymStringArray, context) : nullptr;
    }
    case SymString: {
        ApiString_s* s = ORVEX_GetArgStringAndClear(list, FIRST_RESULT);
        if (!s) return nullptr;
        void* data = singleTextBlock(s);
        ORVEX_ReleaseString(s);
        return data ? SymbolData::fromArray(RESULT_NAME, data, 1, 1, SymString, context) : nullptr;
    }
    default:
        return nullptr;
    }
}

// Frees a workspace that the evaluator made itself.
struct TemporaryWorkspace {
    WorkspaceHandle* handle = nullptr;
    ~TemporaryWorkspace() { if (handle) ORVEX_FreeWorkspace(handle); }
};

} // namespace

ExpressionEvaluator::~ExpressionEvaluator()
{
    endCapture();
    QMutexLocker lock(&receiverLock);
    if (receiver == this) receiver = nullptr;
}

WorkspaceHandle* ExpressionEvaluator::createTemporaryWorkspace()
{
    const QByteArray name = CommandAction::randomAlnumString(TEMP_WORKSPACE_NAME_LEN).toLatin1();
    return ORVEX_CreateWorkspace(name.constData());
}

bool ExpressionEvaluator::isBusy() { return evaluating.load(); }

void ExpressionEvaluator::beginCapture()
{
    {
        QMutexLocker lock(&receiverLock);
        messages.clear();
        errors.clear();
        receiver = this;
    }
    if (capturing) return;
    savedErrorHook = reinterpret_cast<void*>(ORVEX_GetErrorOutputHook());
    savedFormattedHook = reinterpret_cast<void*>(ORVEX_GetFmtErrorOutputHook());
    ORVEX_SetErrorOutputHook(appendMessage);
    ORVEX_SetFmtErrorOutputHook(appendError);
    capturing = true;
}

void ExpressionEvaluator::endCapture()
{
    if (!capturing) return;
    ORVEX_SetErrorOutputHook(reinterpret_cast<OutputHook>(savedErrorHook));
    ORVEX_SetFmtErrorOutputHook(reinterpret_cast<FormattedErrorHook>(savedFormattedHook));
    capturing = false;
}

SymbolData* ExpressionEvaluator::evaluate(const QString& expression, WorkspaceHandle* workspace)
{
    TemporaryWorkspace temporary;
    if (!workspace) workspace = temporary.handle = createTemporaryWorkspace();
    if (!workspace) return nullptr;
    return evaluateIn(expression, workspace);
}

SymbolData* ExpressionEvaluator::evaluateWithSetup(const QString& expression, const QString& setup,
                                                   WorkspaceHandle* workspace)
{
    if (setup.isEmpty()) return evaluate(expression, workspace);
    TemporaryWorkspace temporary;
    if (!workspace) workspace = temporary.handle = createTemporaryWorkspace();
    if (!workspace || !runSetup(setup, workspace)) return nullptr;
    return evaluateIn(expression, workspace);
}

bool ExpressionEvaluator::runSetup(const QString& setup, WorkspaceHandle* workspace)
{
    if (evaluating.exchange(true)) return false;
    beginCapture();
    const QByteArray text = PreferencesData::instance().fromUnicode(setup);
    ProgramHandle* program = ORVEX_CompileString(workspace, text.constData(), 0, 0);
    const int32_t status = program ? ORVEX_Execute(program) : -1;
    if (program) ORVEX_FreeProgram(program);
    endCapture();
    evaluating = false;
    return program && status == 0;
}

SymbolData* ExpressionEvaluator::evaluateIn(const QString& expression, WorkspaceHandle* workspace)
{
    if (evaluating.exchange(true)) return nullptr; // one evaluation in the process at a time
    beginCapture();
    const QByteArray text = PreferencesData::instance().fromUnicode(expression);
    ProgramHandle* program = ORVEX_CompileExpression(workspace, text.constData(), 0, 0);
    endCapture();
    SymbolData* result = nullptr;
    if (program) {
        ArgList_s* list = runOnPool(program);
        if (list && list->count > 0) result = resultRecord(list, workspace);
        ORVEX_ReleaseArgList(list);
        ORVEX_FreeProgram(program);
    }
    evaluating = false;
    return result;
}

ArgList_s* ExpressionEvaluator::runOnPool(ProgramHandle* program)
{
    const auto execute = [program]() -> ArgList_s* {
        ThreadHooks hooks;
        try {
            return ORVEX_ExecuteExpression(program);
        } catch (...) { // nothing may leave the evaluation
            return nullptr;
        }
    };
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) return execute(); // a worker's own
    QFutureWatcher<ArgList_s*> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<ArgList_s*>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), execute));
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return watcher.result();
}
