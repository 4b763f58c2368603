// Evaluation of one expression of the language in a workspace on the global thread pool, with an
// optional setup program run first, the result returned as a SymbolData record.
// Not the command executor: no echo, no history, and the main workspace is never touched.
#pragma once

#include <QString>
#include <QVector>

#include "engine/orvex.h"

class SymbolData;
struct ArgList_s;
struct ProgramHandle;
struct WorkspaceHandle;

class ExpressionEvaluator
{
public:
    ExpressionEvaluator() = default;
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator&) = delete;
    ExpressionEvaluator& operator=(const ExpressionEvaluator&) = delete;

    // The expression's first result (owned by the caller), or null. Without a workspace a
    // temporary one is made and freed. Null too while another evaluation runs in the process.
    // On the GUI thread the expression runs on the pool with events handled meanwhile; on any
    // other thread it runs on that thread.
    SymbolData* evaluate(const QString& expression, WorkspaceHandle* workspace = nullptr);
    // Runs setup (compiled in the workspace) first; the expression only when setup ran cleanly.
    SymbolData* evaluateWithSetup(const QString& expression, const QString& setup, WorkspaceHandle* workspace = nullptr);

    // A new workspace named by 16 random letters and digits; null when none can be made.
    static WorkspaceHandle* createTemporaryWorkspace();
    // True while an evaluation runs anywhere in the process (events are handled meanwhile).
    static bool isBusy();

    // Empties messages and errors and makes this evaluator the receiver of the interpreter's
    // error output on the calling thread until endCapture gives the thread its own hooks back.
    void beginCapture();
    void endCapture();

    QString messages;
    QVector<formatted_error> errors;

private:
    SymbolData* evaluateIn(const QString& expression, WorkspaceHandle* workspace);
    ArgList_s* runOnPool(ProgramHandle* program);
    bool runSetup(const QString& setup, WorkspaceHandle* workspace);

    bool capturing = false;
    void* savedErrorHook = nullptr;
    void* savedFormattedHook = nullptr;
};
