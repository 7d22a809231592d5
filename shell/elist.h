// Doubly linked lists of records with previous and next links, kept as head, tail and count.
#pragma once
#include <cstdint>

template <class Node>
struct ELIST {
  Node* head = nullptr;
  Node* tail = nullptr;
  int32_t count = 0;
};

// Appends node at the tail.
template <class Node>
void elist_Append(ELIST<Node>& list, Node* node) {
  node->previous = list.tail;
  node->next = nullptr;
  if (list.tail)
    list.tail->next = node;
  else
    list.head = node;
  list.tail = node;
  list.count++;
}

// Unlinks node, which must be in the list.
template <class Node>
void elist_Unlink(ELIST<Node>& list, Node* node) {
  if (node->previous)
    node->previous->next = node->next;
  else
    list.head = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    list.tail = node->previous;
  list.count--;
  node->previous = node->next = nullptr;
}

// Pushes node at the head.
template <class Node>
void elist_PushFront(ELIST<Node>& list, Node* node) {
  node->previous = nullptr;
  node->next = list.head;
  if (list.head)
    list.head->previous = node;
  else
    list.tail = node;
  list.head = node;
  list.count++;
}

// Unlinks and answers the head, or null when the list is empty.
template <class Node>
Node* elist_PopHead(ELIST<Node>& list) {
  Node* node = list.head;
  if (node) elist_Unlink(list, node);
  return node;
}
