// Executor loop speed: a hand-assembled scalar loop (load, multiply, add, assign, loop back),
// closed by a stand-in loop word or by the executor's own backward jump.
// Stand-in handlers serve multiply, add and assign where their subsystems have not entered theirs.
#include <benchmark/benchmark.h>

#include "../../tests/kernel/core/asm.h"
#include "core/codewords.h"

namespace {

constexpr int64_t kIterations = 10000000;
constexpr uint32_t kLoopOp = OPC_UNTIL; // stand-in counted loop-back: counter, then a jump operand

int64_t remaining = 0;

int32_t benchMult(VmContext& c, int32_t t) {
    c.stack[t - 1].value *= c.stack[t].value;
    return t - 1;
}
int32_t benchPlus(Workspace*, ValueCell* l, ValueCell* r) {
    l->value += r->value;
    return 0;
}
int32_t benchAssign(VmContext& c, int32_t t) {
    ValueCell& target = c.stack[t - 1];
    ValueCell& place = c.stack[c.frame->argBase + target.rows];
    place.value = c.stack[t].value;
    place.flags = c.stack[t].flags;
    return t - 2;
}
int32_t benchLoopBack(VmContext& c, int32_t t) {
    *c.pc = --remaining > 0 ? codeJumpTarget(*c.pc) : codeAfterQword(*c.pc);
    return t;
}
// Stand-in loop test: falls through to the loop's jump back, or leaves through its jump operand.
int32_t benchLoopTest(VmContext& c, int32_t t) {
    *c.pc = --remaining > 0 ? codeAfterQword(*c.pc) : codeJumpTarget(*c.pc);
    return t;
}

// Enters a stand-in only where no handler is registered.
void standIn(uint32_t op, VmHandler h, VmBinaryOp b = nullptr) {
    if (h && !vmDispatchTable[op].handler) vmDispatchTable[op].handler = h;
    if (b && !vmDispatchTable[op].binary) vmDispatchTable[op].binary = b;
}

// x = x * 0.5 + 1, ten million times a run. The loop closes through loopBack's own jump
// (jumpBack false), or through a fall-through to the executor's backward GOTO, as a do loop does.
void runScalarLoop(benchmark::State& bs, VmHandler loopBack, bool jumpBack) {
    VmRunFixture f;
    standIn(OPC_MULT, benchMult);
    standIn(OPC_PLUS, nullptr, benchPlus);
    standIn(OPC_ASSIGN, benchAssign);
    const VmDispatchEntry savedLoopOp = vmDispatchTable[kLoopOp];
    vmDispatchTable[kLoopOp].handler = loopBack;
    f.stack[1] = scalarCell(1.0); // the local x
    f.state->frames[0].top = 1;

    CodeAsm a;
    a.label("loop");
    a.local(OPC_LMAT_TG, 1).local(OPC_LMAT, 1).realConst(0.5).op(OPC_MULT).intConst(1).op(OPC_PLUS);
    if (jumpBack) a.op(OPC_ASSIGN).op(kLoopOp).jumpTo("exit").gotoLabel("loop");
    else a.op(OPC_ASSIGN).op(kLoopOp).jumpTo("loop");
    const size_t bodyWords = a.size(); // padding words included
    a.label("exit").autostop();
    const int64_t instructions = jumpBack ? 9 : 8;

    for (auto _ : bs) {
        remaining = kIterations;
        int32_t top = 1;
        int32_t status = f.run(a, top);
        if (status != VM_STATUS_DONE) bs.SkipWithError("run failed");
        benchmark::DoNotOptimize(f.stack[1].value);
    }
    const double words = double(kIterations) * double(bodyWords) * double(bs.iterations());
    bs.counters["ns_per_word"] = benchmark::Counter(words, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bs.counters["ns_per_instruction"] = benchmark::Counter(double(kIterations) * instructions * double(bs.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bs.counters["words_per_iteration"] = double(bodyWords);
    bs.counters["ns_per_iteration"] = benchmark::Counter(double(kIterations) * double(bs.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    vmDispatchTable[kLoopOp] = savedLoopOp;
}

void BM_ScalarLoop(benchmark::State& bs) { runScalarLoop(bs, benchLoopBack, false); }
void BM_JumpLoop(benchmark::State& bs) { runScalarLoop(bs, benchLoopTest, true); }

// The same arithmetic as plain C++: the floor the interpreted loop is measured against.
void BM_NativeLoop(benchmark::State& bs) {
    for (auto _ : bs) {
        double x = 1.0;
        for (int64_t i = 0; i < kIterations; ++i) {
            x = x * 0.5 + 1;
            benchmark::DoNotOptimize(x);
        }
    }
    bs.counters["ns_per_iteration"] = benchmark::Counter(double(kIterations) * double(bs.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_NativeLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScalarLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JumpLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
