// Keeps the bench support library non-empty before any data generator exists.
