// The skynet tree in Go: each goroutine spawns ten children down to the
// leaves and sums what they send back. Usage: skynet [leaves]; the number of
// threads is GOMAXPROCS.
package main

import (
	"fmt"
	"os"
	"strconv"
	"time"
)

func skynet(c chan uint64, num uint64, size uint64) {
	if size == 1 {
		c <- num
		return
	}
	rc := make(chan uint64, 10)
	child := size / 10
	for i := uint64(0); i < 10; i++ {
		go skynet(rc, num+i*child, child)
	}
	var sum uint64
	for i := 0; i < 10; i++ {
		sum += <-rc
	}
	c <- sum
}

func main() {
	leaves := uint64(1000000)
	if len(os.Args) > 1 {
		n, err := strconv.ParseUint(os.Args[1], 10, 64)
		if err != nil {
			fmt.Fprintln(os.Stderr, "usage: skynet [leaves]")
			os.Exit(2)
		}
		leaves = n
	}
	start := time.Now()
	c := make(chan uint64)
	go skynet(c, 0, leaves)
	sum := <-c
	fmt.Printf("go skynet %d leaves: sum %d in %.0f ms\n", leaves, sum,
		float64(time.Since(start).Microseconds())/1000)
}
