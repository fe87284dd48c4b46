// A program that does nothing and ends with exit code 0, on every platform: a component
// installer that ends well, for the tests that copy one into place.
int main() {
    return 0;
}
