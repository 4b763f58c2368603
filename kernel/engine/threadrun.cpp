// Thread tasks: each runs a clone of the starting run's state on a copy of its value stack, on
// a pool thread. The copy shares the data blocks, marked as held by another, so a task never frees
// a block of the parent; at the join every changed cell is copied back (the task started last
// wins) and the blocks it replaced go through the run's freed-block set. Not the task pool.
#include "engine/threadrun.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/globallocks.h"
#include "base/memlimit.h"
#include "core/assignplace.h"
#include "core/codeverify.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/executor.h"
#include "core/forstep.h"
#include "core/opcodes.h"
#include "core/profrecords.h"
#include "core/stackwhack.h"
#include "core/structcopy.h"
#include "values/valuecell.h"
#include "engine/forloop.h"
#include "graphics/graphlane.h"
#include "hashpool/taskpool.h"
#include "linalgkit/linalgkit.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/threadtask.h"
#include "state/workspace.h"

namespace {

constexpr int32_t TASK_STACK_SLACK = 12;     // cells beyond the workspace's stack size
constexpr int32_t TASK_OWNER_DEPTHS = 4096;  // owner depths of frame-owned cells wrap here

struct TaskList {
    std::vector<ThreadTaskRecord*> tasks;
};

TaskList* listOf(VmThreadTasks* t, bool create) {
    if (!t->list && create) t->list = new (std::nothrow) TaskList();
    return static_cast<TaskList*>(t->list);
}

void report(ExecState* st, int32_t err) {
    vmRaiseError(st, nullptr, err, nullptr, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                 int32_t(st->srcLine), &st->errorCounter);
}

// A parent's cell as the task sees it: a view of the parent's block, marked both ways, so that the
// task writes into it in place but never frees it (a whole new value leaves it to the parent).
ValueCell taskView(const ValueCell& c) {
    ValueCell v = c;
    if (v.data && valType(&v) != VT_SCALAR && !(v.flags & VF_REFERENCE)) v.flags |= VF_OWNERSHIP;
    return v;
}

bool sameCell(const ValueCell& a, const ValueCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void poolDestroy(void* pool) { tbb_pool_destroy(&pool); }

// Runs a task. Its stop code is its own while it runs, so that its error does not stop the other
// tasks; an end or stop it records reaches the run's stop code when it is done.
void taskEntry(void* argument) {
    auto* task = static_cast<ThreadTaskRecord*>(argument);
    ExecState* st = task->state;
    MKL_Set_Num_Threads_Local(st->ws ? st->ws->mathThreadsInTask : 1);
    int32_t* shared = st->stopCode;
    int32_t own = shared ? engGetStopCode(st) : 0;
    if (shared) st->stopCode = &own;
    GraphLaneTask lane{};
    graphLaneTaskBegin(&lane, task->graphParent);
    vmThreadTaskMain(task);
    graphLaneTaskEnd(&lane);
    MKL_Thread_Free_Buffers();
    if (shared) {
        const int32_t code = own;
        st->stopCode = shared;
        if (code != 0 && code != ENG_STOP_ERROR && engGetStopCode(st) == 0) engSetStopCode(st, code);
    }
    liveThreadTasks.fetch_sub(1, std::memory_order_release);
}

// Starts task on the activation's pool; false (task freed, 30 reported) when it cannot be listed.
bool startTask(VmContext& ctx, ThreadTaskRecord* task) {
    VmThreadTasks* t = ctx.tasks;
    TaskList* list = listOf(t, true);
    try {
        if (!list) throw std::bad_alloc();
        list->tasks.push_back(task);
    } catch (const std::bad_alloc&) {
        threadTaskFree(task);
        report(ctx.state, ERR_NOMEM);
        return false;
    }
    if (!t->pool) {
        tbb_pool_create(&t->pool);
        t->poolDestroy = poolDestroy;
    }
    liveThreadTasks.fetch_add(1, std::memory_order_relaxed); // before the task can run: it sees itself counted
    if (!t->pool) { // no pool: the task runs here and now
        taskEntry(task);
    } else {
        tbb_pool_run(taskEntry, task, t->pool);
    }
    ++t->started;
    return true;
}

// Before tasks run the code from..to: each local of the running procedure that the code stores
// elements or members into and whose block is not its own (an argument that is the caller's
// variable, a caller's local) gets a private copy, as the first such store of a for loop makes;
// the tasks then write into that copy. Every such local when the words do not decode. 0 or 30.
int32_t ownStoredLocals(VmContext& ctx, const uint32_t* from, const uint32_t* to) {
    ExecState* st = ctx.state;
    const CallFrame* f = st->frame;
    if (st->callDepth == 0 || !f) return 0;
    std::vector<int64_t> slots;
    bool known;
    try {
        known = codeFrameStoreTargets(from, to, &slots);
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    const int64_t count = f->top - f->argBase;
    auto own = [&](int64_t l) -> int32_t {
        if (l < 1 || l > count) return 0; // a temporary of a thread loop: the task's own
        ValueCell* c = &ctx.stack[f->argBase + l];
        if (!asgSharedLocal(c, st->callDepth, st)) return 0;
        if (valType(c) == VT_OSTRUCT ? structValueDup(ctx.ws, c) : asgPrivateCopy(ctx.ws, c)) return ERR_NOMEM;
        asgMarkFrame(c, st->callDepth);
        return 0;
    };
    if (!known)
        for (int64_t l = 1; l <= count; ++l)
            if (int32_t err = own(l)) return err;
    for (int64_t l : slots)
        if (int32_t err = own(l)) return err;
    return 0;
}

// Releases cells 1..n of cells through the run's freed-block set (held blocks are passed over).
void releaseCells(Workspace* ws, FreedBlockSet** freed, std::vector<ValueCell>& cells) {
    if (cells.size() <= 1) return;
    cells[0] = ValueCell{};
    StackWhack(ws, cells.data(), freed, int32_t(cells.size() - 1));
}

// A thread loop's body locals: the fresh cells each task starts with and, per local, the number of
// the enclosing procedure's local it stands for (0: none).
struct BodyLocals {
    std::vector<ValueCell> fresh;
    std::vector<int32_t> enclosing;
};

// The body locals' cells as the temporaries table (desc, A records) describes them.
bool bodyLocalsOf(const uint32_t* desc, int32_t A, int32_t depth, BodyLocals* out) {
    try {
        out->fresh.assign(size_t(A), ValueCell{});
        out->enclosing.assign(size_t(A), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < A; ++i) {
        const uint32_t* d = desc + THREADFOR_DESC_WORDS * i;
        ValueCell& c = out->fresh[size_t(i)];
        if (int32_t(d[0]) == OPC_LOSTRUCT) {
            c.flags = VT_OSTRUCT | asgFrameMarks(depth);
            c.value = std::bit_cast<double>(uint64_t(uint32_t(int32_t(d[2]))));
        } else {
            c.flags = VT_MAT | asgFrameMarks(depth);
        }
        out->enclosing[size_t(i)] = codeThreadforTempLocal(d[1]);
    }
    return true;
}

// Waits for the listed tasks and copies changed cells of first..last back into the parent's stack.
// localsFrom > 0: each task's own cells localsFrom..localsTo are released, except that a body local
// standing for an enclosing local (body) moves into that local's cell (first - 1 + its number) from
// the task started last that assigned it. False when a task failed.
bool joinTasks(VmContext& ctx, int32_t first, int32_t last, int32_t localsFrom, int32_t localsTo, bool snapshotOk,
               const BodyLocals* body = nullptr) {
    VmThreadTasks* t = ctx.tasks;
    TaskList* list = listOf(t, false);
    if (!list || list->tasks.empty()) return true;
    Workspace* ws = ctx.ws;
    bool ok = true;
    std::vector<ValueCell> snapshot;
    try {
        if (snapshotOk && last >= first) {
            snapshot.reserve(size_t(last - first + 1));
            for (int32_t i = first; i <= last; ++i) snapshot.push_back(taskView(ctx.stack[i]));
        }
    } catch (const std::bad_alloc&) {
        report(ctx.state, ERR_NOMEM);
        ok = false;
        snapshot.clear();
    }
    if (t->pool) tbb_pool_join(t->pool);
    if (ctx.state->profileFile) profTasksJoined(list->tasks.data(), list->tasks.size());

    std::vector<ValueCell> dropped(1);
    const int32_t cells = snapshot.empty() ? 0 : last - first + 1;
    std::vector<int32_t> winner(size_t(cells), -1);
    for (size_t k = 0; k < list->tasks.size(); ++k) {
        ThreadTaskRecord* task = list->tasks[k];
        if (!task) {
            report(ctx.state, ERR_THREAD_JOIN_FAILED);
            ok = false;
            continue;
        }
        if (task->status != VM_STATUS_DONE) ok = false;
        for (int32_t c = 0; c < cells; ++c)
            if (!sameCell(task->stack[first + c], snapshot[size_t(c)])) winner[size_t(c)] = int32_t(k);
    }
    // The body locals that move: the last task in list order whose cell left its fresh state.
    const int32_t bodyCount = body ? int32_t(body->fresh.size()) : 0;
    std::vector<int32_t> mover;
    std::vector<ValueCell> moved;
    try {
        mover.assign(size_t(bodyCount), -1);
        moved.assign(size_t(bodyCount), ValueCell{});
        for (size_t k = 0; k < list->tasks.size(); ++k)
            for (int32_t i = 0; list->tasks[k] && i < bodyCount; ++i)
                if (body->enclosing[size_t(i)] > 0 &&
                    !sameCell(list->tasks[k]->stack[localsFrom + i], body->fresh[size_t(i)]))
                    mover[size_t(i)] = int32_t(k);
        for (size_t k = 0; k < list->tasks.size(); ++k) {
            ThreadTaskRecord* task = list->tasks[k];
            if (!task) continue;
            for (int32_t i = 0; i < bodyCount; ++i) {
                if (mover[size_t(i)] != int32_t(k)) continue;
                moved[size_t(i)] = task->stack[localsFrom + i]; // the task no longer releases it
                task->stack[localsFrom + i] = ValueCell{};
            }
            for (int32_t c = 0; c < cells; ++c) {
                const ValueCell& mine = task->stack[first + c];
                if (sameCell(mine, snapshot[size_t(c)])) continue;
                ValueCell& parent = ctx.stack[first + c];
                if (winner[size_t(c)] != int32_t(k)) {
                    const ValueCell& win = list->tasks[size_t(winner[size_t(c)])]->stack[first + c];
                    if (mine.data != win.data && mine.data != parent.data) dropped.push_back(mine);
                    continue;
                }
                ValueCell next = mine;
                if (next.data && next.data == parent.data) { // still the parent's block: it keeps it
                    next.flags = (next.flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK)) |
                                 (parent.flags & (VF_OWNERSHIP | VF_DEPTH_MASK));
                } else if (parent.data && valType(&parent) != VT_SCALAR) {
                    dropped.push_back(parent);
                }
                parent = next;
            }
            if (localsFrom > 0 && localsTo >= localsFrom) {
                // The loop body's own locals live in the task's copy only.
                task->stack[0].size = uint64_t(uint32_t(localsFrom - 1));
                StackWhack(ws, task->stack, ctx.freed, localsTo);
            }
        }
        for (int32_t i = 0; i < bodyCount; ++i) {
            if (mover[size_t(i)] < 0) continue;
            ValueCell& parent = ctx.stack[first - 1 + body->enclosing[size_t(i)]];
            if (parent.data && valType(&parent) != VT_SCALAR) dropped.push_back(parent);
            parent = moved[size_t(i)];
        }
    } catch (const std::bad_alloc&) {
        report(ctx.state, ERR_NOMEM);
        ok = false;
    }
    releaseCells(ws, ctx.freed, dropped);
    int32_t blocks = 0;
    for (ThreadTaskRecord* task : list->tasks) {
        if (task) blocks += task->block;
        threadTaskFree(task);
    }
    if (blocks) liveThreadBlocks.fetch_sub(blocks, std::memory_order_acq_rel);
    delete list;
    t->list = nullptr;
    t->started = 0;
    asgReleaseRetiredBlocks();
    return ok;
}

// Bytes one task's records take at least: the record, its state, its value stack and loop stack.
uint64_t threadTaskBytes(const Workspace* ws) {
    return sizeof(ThreadTaskRecord) + sizeof(ExecState) + uint64_t(ws->stackSize + TASK_STACK_SLACK) * sizeof(ValueCell) +
           VM_LOOP_LEVELS * sizeof(LoopLevel);
}

} // namespace

ThreadTaskRecord* threadTaskCreate(const VmContext& ctx, const uint32_t* code, int32_t top) {
    auto* task = static_cast<ThreadTaskRecord*>(calloc(1, sizeof(ThreadTaskRecord)));
    if (!task) return nullptr;
    const ExecState* parent = ctx.state;
    auto* st = static_cast<ExecState*>(malloc(sizeof(ExecState)));
    const int32_t cells = ctx.ws->stackSize + TASK_STACK_SLACK;
    auto* stack = static_cast<ValueCell*>(calloc(size_t(cells), sizeof(ValueCell)));
    LoopLevel* loops = nullptr;
    if (st && parent->loopStack) loops = loopStackCreate();
    if (!st || !stack || (parent->loopStack && !loops) || top >= cells) {
        free(st);
        free(stack);
        free(loops);
        free(task);
        return nullptr;
    }
    std::memcpy(static_cast<void*>(st), parent, sizeof(ExecState));
    // Frame pointers into the parent's array move to the same positions of the clone's.
    auto rebase = [&](CallFrame* f) -> CallFrame* {
        if (f >= parent->frames && f < parent->frames + VM_MAX_FRAMES) return st->frames + (f - parent->frames);
        return f;
    };
    st->frame = rebase(parent->frame);
    for (int32_t d = 1; d <= parent->callDepth && d < VM_MAX_FRAMES; ++d) st->savedFrame[d] = rebase(parent->savedFrame[d]);
    st->loopStack = loops;
    if (loops) std::memcpy(loops, parent->loopStack, sizeof(LoopLevel) * VM_LOOP_LEVELS);
    st->taskCallDepth = parent->callDepth + 1;

    for (int32_t i = 1; i <= top; ++i) stack[i] = taskView(ctx.stack[i]);
    stack[0].size = uint64_t(uint32_t(top)); // the release floor: the parent's cells are never freed here

    const EngineThreadSlots& slots = engThreadSlots();
    task->programOutput = slots.programOutput;
    task->errorOutput = slots.errorOutput;
    task->formattedError = slots.formattedError;
    task->flushOutput = slots.flushOutput;
    task->inputString = slots.inputString;
    task->inputChar = slots.inputChar;
    task->inputCharWait = slots.inputCharWait;
    task->inputCheck = slots.inputCheck;
    task->cursorPosition = slots.cursorPosition;
    task->handle = ctx.handle;
    task->program = ctx.program;
    task->state = st;
    task->compiled = nullptr; // run inside a task is refused
    task->codeStart = ctx.codeStart;
    task->taskCode = code;
    task->stack = stack;
    task->freed = ctx.freed;
    task->codeLength = int32_t(ctx.codeLength);
    task->top = top;
    task->status = VM_STATUS_FAILED;
    task->altExecutor = ctx.altBuild;
    task->baseDepth = parent->callDepth;
    task->graphParent = graphLaneCurrentTask();
    return task;
}

void threadTaskFree(ThreadTaskRecord* task) {
    if (!task) return;
    if (ExecState* st = task->state) {
        free(st->loopStack);
        for (int32_t d = task->baseDepth + 1; d < VM_MAX_FRAMES; ++d) free(st->savedLoopStack[d]); // left by a failed call
        free(st);
    }
    free(task->stack);
    free(task);
}

int32_t threadforChunks(int64_t n, int32_t tasks, int64_t* sizes, int32_t capacity) {
    if (n <= 0) return 0;
    const int64_t b = std::min<int64_t>(std::max(tasks, 1), n);
    const int64_t q = n / b, r = n % b;
    for (int64_t i = 0; i < b && i < capacity; ++i) sizes[i] = q + (i < r ? 1 : 0);
    return int32_t(std::min<int64_t>(b, capacity));
}

int32_t stmt_threadbegin(VmContext& ctx, int32_t top) {
    ExecState* st = ctx.state;
    if (top != st->frame->top) {
        report(st, ERR_MISSING_ARGS);
        return VM_REPORTED;
    }
    if (int32_t err = ownStoredLocals(ctx, ctx.taskCode, codeJumpTarget(*ctx.pc))) {
        report(st, err);
        return VM_REPORTED;
    }
    ThreadTaskRecord* task = threadTaskCreate(ctx, ctx.taskCode, top);
    if (!task) {
        report(st, ERR_NOMEM);
        return VM_REPORTED;
    }
    task->block = 1;
    liveThreadBlocks.fetch_add(1, std::memory_order_acq_rel); // before the block can store
    if (!startTask(ctx, task)) {
        liveThreadBlocks.fetch_sub(1, std::memory_order_acq_rel);
        return VM_REPORTED;
    }
    return top;
}

int32_t stmt_threadfor(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    ValueCell* stack = ctx.stack;
    if (!st->loopStack) {
        st->loopStack = loopStackCreate();
        if (!st->loopStack) return StackWhackError(ws, stack, ctx.freed, top, ERR_NOMEM);
    }
    const uint32_t* pc = *ctx.pc;
    const int32_t level = int32_t(pc[0]);
    CallFrame* f = st->frame;
    if (top != f->top + 3) return StackWhackError(ws, stack, ctx.freed, top, ERR_MISSING_ARGS);
    if (level < 1 || level >= VM_LOOP_LEVELS) return StackWhackError(ws, stack, ctx.freed, top, ERR_LOOPS_NESTED_TOO_DEEP);
    double b[3];
    for (int32_t i = 0; i < 3; ++i)
        if (int32_t err = forBoundValue(&stack[top - 2 + i], &b[i])) return StackWhackError(ws, stack, ctx.freed, top, err);
    for (int32_t i = 0; i < 3; ++i) valRelease(ws, &stack[top - 2 + i]);
    const double start = b[0], stop = b[1], step = b[2];

    const uint32_t* anchor = reinterpret_cast<const uint32_t*>(codeQwordAt(pc + 1));
    const uint32_t* join = codeJumpTarget(anchor); // the THREADJOIN word
    const int32_t base = top - 3;
    bool empty;
    if (const int32_t err = vmForRangeError(start, stop, step, &empty)) {
        report(st, err);
        return VM_REPORTED;
    }
    if (empty) { // past the join
        *ctx.pc = join + 1;
        return base;
    }
    // The iterations of the sequential loop, by the same chain of additions.
    int64_t n = 1;
    for (LoopLevel count{start, stop, step}; vmForAdvance(count);) ++n;
    // Every task's records live until the join: more than the process may have would be granted
    // by the allocator, and the system would then end the process.
    const int64_t tasks = std::min<int64_t>(std::max(ctx.workers, 1), n);
    if (uint64_t(tasks) > memProcessMost() / threadTaskBytes(ws)) {
        report(st, ERR_NOMEM);
        return VM_REPORTED;
    }

    const int32_t A = int32_t(join[-1]);
    const uint32_t* desc = join - 1 - THREADFOR_DESC_WORDS * A;
    const int32_t T = base + A;
    if (A < 0 || T >= ws->stackSize) {
        StackWhack(ws, stack, ctx.freed, base);
        report(st, ERR_ACTIVE_LOCALS);
        return VM_REPORTED;
    }
    if (int32_t err = ownStoredLocals(ctx, vmForBody(anchor), desc)) {
        StackWhack(ws, stack, ctx.freed, base);
        report(st, err);
        return VM_REPORTED;
    }
    BodyLocals body;
    if (!bodyLocalsOf(desc, A, st->callDepth % TASK_OWNER_DEPTHS, &body)) {
        StackWhack(ws, stack, ctx.freed, base);
        report(st, ERR_NOMEM);
        return VM_REPORTED;
    }
    for (int32_t i = 0; i < A; ++i) stack[base + 1 + i] = body.fresh[size_t(i)];
    f->top = T;

    std::vector<int64_t> sizes(static_cast<size_t>(tasks)); // one per task, not per thread of the setting
    const int32_t chunks = threadforChunks(n, ctx.workers, sizes.data(), int32_t(sizes.size()));
    void* partitioner = nullptr;
    if (ws->affinity) tbb_affinity_partitioner_create(&partitioner);

    st->loopLevel = level;
    LoopLevel& l = st->loopStack[level];
    double v = start;
    bool started = true;
    for (int32_t i = 0; i < chunks && started; ++i) {
        double last = v;
        for (int64_t k = 1; k < sizes[size_t(i)]; ++k) last = last + step;
        l.current = v;
        l.limit = last;
        l.step = step;
        v = last + step;
        ThreadTaskRecord* task = threadTaskCreate(ctx, vmForBody(anchor), T);
        if (!task) {
            report(st, ERR_NOMEM);
            started = false;
            break;
        }
        task->state->loopPassCallDepth = st->callDepth + 1;
        task->state->loopPassFractional = step != std::trunc(step) ? 1 : 0;
        started = startTask(ctx, task);
    }
    const bool ok = joinTasks(ctx, f->argBase + 1, base, T - A + 1, T, true, &body) && started;
    if (partitioner) tbb_affinity_partitioner_destroy(&partitioner);
    engThreadSlots().state = st;

    f->top = base;
    --st->loopLevel;
    for (int32_t i = 0; i < A; ++i) stack[base + 1 + i] = ValueCell{};
    if (!ok) {
        StackWhack(ws, stack, ctx.freed, base);
        return VM_REPORTED;
    }
    *ctx.pc = join;
    return base;
}

int32_t stmt_threadjoin(VmContext& ctx, int32_t top) {
    ExecState* st = ctx.state;
    const bool cleanUp = ctx.joinAbort != 0;
    bool ok = true;
    if (!cleanUp && top != st->frame->top) {
        report(st, ERR_MISSING_ARGS);
        ok = false;
    }
    ok = joinTasks(ctx, st->frame->argBase + 1, st->frame->top, 0, 0, true) && ok;
    engThreadSlots().state = st;
    if (cleanUp) return VM_REPORTED;
    if (!ok) {
        StackWhack(ctx.ws, ctx.stack, ctx.freed, top);
        return VM_REPORTED;
    }
    return top;
}
