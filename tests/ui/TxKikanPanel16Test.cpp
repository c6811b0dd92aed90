// test cases follow
