// The two halves of table initialisation: the constant tables built at
// start-up, and the option-dependent ones built once by the first
// `isready`, `go` or `position`.
#pragma once

// option_init, then every constant table in its fixed order.
void startup_tables();
// The book, then startup_option_tables.
void startup_late_tables();
// Transposition table, pawn and material caches, piece-square table and
// evaluation weights, from the current options: what the companion builds,
// since none of its commands reads the book.
void startup_option_tables();
