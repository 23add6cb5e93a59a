// How the C library's heap keeps the memory of the pictures the game frees.
#pragma once

// Called once at start-up. Every level start frees the last level's 640×480 picture with its
// run buffer and makes new ones of the same sizes, as each slide does with the slide before.
// glibc gives blocks that large back to the kernel and faults their pages in again on the next
// use, several hundred faults a level; here they are kept in the heap instead, which holds
// about the size of one picture and its run buffer more. Other C libraries are left as they are.
void keep_freed_pictures();

// Called once, after the images are loaded: gives the kernel back the free pages the heap
// then holds (the files as they were read, each freed once converted), which the raised
// thresholds would otherwise keep for the life of the process.
void release_free_heap_pages();
