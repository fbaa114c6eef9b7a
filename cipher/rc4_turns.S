/* The RC4 key stream, whole turns of i: vossbar_rc4_turns (declared in cipher/rc4_turns.h).
 *
 * Why assembly, and why this shape: the key stream's speed is the chain from one step's j to
 * the next, j + S[i + 1], and here it is one add (byte registers that need no zero-extension,
 * S[i + 1] read before the step's stores and again only in the step in 256 where j == i + 1).
 * 80386 instructions only, so no choice at run time. The measurements: bench/RESULTS.md.
 *
 * Registers: S_ the permutation, DATA the next byte to XOR, J the index j. A and B take
 * turns: each holds a step's S[i], then its S[i] + S[j], and during the following step is
 * loaded with S[i] of the step after that. SJ holds S[j] and then the step's key-stream byte,
 * STREAM gathers four of those.
 * Every value kept in J, A, B and SJ is below 256, so their upper bits stay zero and the
 * whole register serves as an index after a byte add.
 */
#include "cipher/rc4_turns.h"

#if defined(VOSSBAR_RC4_TURNS_IN_ASSEMBLY)

#if defined(__x86_64__)
/* System V: s in rdi, data in rsi, turns in rdx, j in ecx; all of them may be changed. */
#define S_ %rdi
#define DATA %rsi
#define J_B %cl
#define J_L %ecx
#define J_X %rcx
#define A_B %al
#define A_L %eax
#define A_X %rax
#define B_B %r8b
#define B_L %r8d
#define B_X %r8
#define SJ_B %r9b
#define SJ_L %r9d
#define STREAM %r10d
#define FUNCTION vossbar_rc4_turns
#else
/* cdecl: the arguments on the stack, ebx, esi, edi and ebp kept for the caller. After the
 * four pushes the return address is at 16(%esp), then s, data, turns and j. */
#define S_ %edi
#define DATA %esi
#define J_B %cl
#define J_L %ecx
#define J_X %ecx
#define A_B %al
#define A_L %eax
#define A_X %eax
#define B_B %bl
#define B_L %ebx
#define B_X %ebx
#define SJ_B %dl
#define SJ_L %edx
#define STREAM %ebp
#define ARG_S 20(%esp)
#define ARG_DATA 24(%esp)
#define ARG_TURNS 28(%esp)
#define ARG_J 32(%esp)
#if defined(_WIN32)
#define FUNCTION _vossbar_rc4_turns
#else
#define FUNCTION vossbar_rc4_turns
#endif
#endif

#define NEXT_I(k) (((k) + 1) & 255)

/* Step k of the turn (i == k): SI holds S[i], NEXT receives S[i + 1]. GATHER is movl for the
 * first of four steps, orl for the others. */
#define STEP(k, SI, NEXT, GATHER)        \
  addb SI##_B, J_B;                      \
  movl 4 * NEXT_I(k)(S_), NEXT##_L;      \
  movl (S_, J_X, 4), SJ_L;               \
  movl SI##_L, (S_, J_X, 4);             \
  movl SJ_L, 4 * (k)(S_);                \
  addb SJ_B, SI##_B;                     \
  movzbl (S_, SI##_X, 4), SJ_L;          \
  GATHER SJ_L, STREAM;                   \
  rorl $8, STREAM;                       \
  cmpb $NEXT_I(k), J_B;                  \
  jne 3f;                                \
  movl 4 * NEXT_I(k)(S_), NEXT##_L;      \
  3:;

/* Four steps, their bytes XORed onto data[k .. k + 4). */
#define FOUR(k)                                                               \
  STEP(k, A, B, movl) STEP(k + 1, B, A, orl) STEP(k + 2, A, B, orl)           \
  STEP(k + 3, B, A, orl) xorl STREAM, k(DATA);
#define STEPS_32(k)                                                           \
  FOUR(k) FOUR(k + 4) FOUR(k + 8) FOUR(k + 12) FOUR(k + 16) FOUR(k + 20)      \
  FOUR(k + 24) FOUR(k + 28)
#define TURN                                                                  \
  STEPS_32(0) STEPS_32(32) STEPS_32(64) STEPS_32(96) STEPS_32(128)            \
  STEPS_32(160) STEPS_32(192) STEPS_32(224)

  .text
  .globl FUNCTION
#if defined(__ELF__)
  .type FUNCTION, @function
#endif
  .p2align 4
FUNCTION:
#if defined(__x86_64__)
  movzbl J_B, J_L
  movl (S_), A_L
1:
  TURN
  addq $256, DATA
  subq $1, %rdx
  jne 1b
  movl J_L, %eax
  ret
#else
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl ARG_S, S_
  movl ARG_DATA, DATA
  movzbl ARG_J, J_L
  movl (S_), A_L
1:
  TURN
  addl $256, DATA
  subl $1, ARG_TURNS
  jne 1b
  movl J_L, %eax
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
#endif
#if defined(__ELF__)
  .size FUNCTION, . - FUNCTION
#endif

#endif

#if defined(__ELF__)
  .section .note.GNU-stack, "", @progbits
#endif
